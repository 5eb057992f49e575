// What an import of a phone or address list says when it brings nothing: what is wrong with
// the file, in a user's words.
#pragma once

#include <filesystem>
#include <string>

#include "core/result.h"

namespace ostrel::gui::ui::rules {

enum class ListKind { Phones, Emails };

// The reader's error as a user reads it: the file is missing, is not a workbook, is damaged or
// has no sheet; any other failure keeps the reader's own words after the file's name.
std::string import_error_text(const core::Error& error, const std::filesystem::path& file);

// The file was read but held nothing usable: the list stays as it was.
std::string import_empty_text(ListKind kind, const std::filesystem::path& file);

}  // namespace ostrel::gui::ui::rules
