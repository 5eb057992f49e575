/*
 * Names the kind of a non-text file from its bytes. Bytes that start as a zip are told apart by
 * the part names or media types they contain, other bytes by a table of starting bytes, and the
 * rest count as binary when they hold a zero byte outside UTF-16. is_spreadsheet_kind compares
 * against the same constants binary_file_kind returns, so the two must share them.
 */
#include "core/file_kind.h"

#include <array>

namespace ostrel::core {
namespace {

constexpr std::string_view kXlsx = "книга Excel (.xlsx)";
constexpr std::string_view kXls = "книга Excel 97–2003 (.xls) или другой документ Microsoft Office";
constexpr std::string_view kOds = "таблица OpenDocument (.ods)";

bool holds(std::string_view bytes, std::string_view part) { return bytes.find(part) != std::string_view::npos; }

}  // namespace

std::optional<std::string> binary_file_kind(std::string_view bytes) {
  // A zip holding both workbook and document parts is reported as a workbook, since that test
  // comes first.
  if (bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06")) {
    // The parts' names stand uncompressed in a zip's headers.
    if (holds(bytes, "xl/workbook") || holds(bytes, "xl/worksheets")) return std::string(kXlsx);
    if (holds(bytes, "word/document")) return "документ Word (.docx)";
    if (holds(bytes, "application/vnd.oasis.opendocument.spreadsheet")) return std::string(kOds);
    if (holds(bytes, "application/vnd.oasis.opendocument.text")) return "документ OpenDocument (.odt)";
    return "архив ZIP";
  }
  struct Magic {
    std::string_view start;
    std::string_view kind;
  };
  static constexpr std::array kMagics = {
      Magic{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", kXls},
      Magic{"%PDF", "документ PDF"},
      Magic{"{\\rtf", "документ RTF"},
      Magic{"\x89PNG", "картинка"},
      Magic{"\xFF\xD8\xFF", "картинка"},
      Magic{"GIF8", "картинка"},
      Magic{"Rar!", "архив RAR"},
      Magic{"7z\xBC\xAF\x27\x1C", "архив 7-Zip"},
      Magic{"\x1F\x8B", "архив gzip"},
  };
  for (const Magic& m : kMagics)
    if (!m.kind.empty() && bytes.starts_with(m.start)) return std::string(m.kind);
  // UTF-16 text with a byte-order mark holds zero bytes (an ASCII letter takes a zero as one of
  // its two bytes), so it is not called binary.
  const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  if (!utf16 && bytes.find('\0') != std::string_view::npos) return "файл с двоичными данными";
  return std::nullopt;
}

bool is_spreadsheet_kind(std::string_view kind) { return kind == kXlsx || kind == kXls || kind == kOds; }

}  // namespace ostrel::core
