// What an import of a phone or address list says: what is wrong with a file that brings
// nothing, in a user's words, and the journal line of one that brings a list.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "core/import.h"
#include "core/result.h"

namespace ostrel::gui::app {

enum class ListKind { Phones, Emails };

// The reader's error as a user reads it: the file is missing, is not a workbook, is damaged or
// has no sheet; any other failure keeps the reader's own words after the file's name.
std::string import_error_text(const core::Error& error, const std::filesystem::path& file);

// The file was read but held nothing usable: the list stays as it was.
std::string import_empty_text(ListKind kind, const std::filesystem::path& file);

// "Импорт XLSX: N номеров" or "Импорт TXT: N номеров".
std::string phone_import_line(bool excel, size_t count);

// What a phone list's file held that gave no number, in a line of its own beside the import's:
// lines (workbook cells) with a phone's digits and numbers written with an exponent; nothing
// when there were none.
std::optional<std::string> phone_import_unread_line(bool excel, const core::PhoneListRead& read,
                                                    const std::filesystem::path& file);

// "Импорт email: N адрес." and " (пропущено S)" when S is not 0.
std::string email_import_line(size_t count, size_t skipped);

}  // namespace ostrel::gui::app
