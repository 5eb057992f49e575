// What kind of file bytes are when they are no text: a workbook, a document, an archive, a picture.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::core {

// The kind of a file that is not text, as a user names it ("книга Excel (.xlsx)"), by its
// first bytes and, for a zip, the parts it holds; "файл с двоичными данными" for other bytes that no
// text holds (a zero byte outside UTF-16). Nothing for text.
std::optional<std::string> binary_file_kind(std::string_view bytes);

// Whether the kind is a spreadsheet's own file, which a spreadsheet can save again as text.
bool is_spreadsheet_kind(std::string_view kind);

}  // namespace ostrel::core
