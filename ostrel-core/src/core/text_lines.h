// Plain-text files read as lines: the byte-order mark and line ends.
#pragma once

#include <string_view>

namespace ostrel::core {

// The text without a leading UTF-8 byte-order mark (Excel and Notepad write one).
std::string_view strip_utf8_bom(std::string_view text);

// Walks the lines of a text: a line ends at a line feed, and a carriage return just before
// it (or at the very end of the text) is dropped. A final line feed opens no further line.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  // The next line, or false at the end. Lines are numbered from 1.
  bool next(std::string_view& line);
  size_t line_number() const { return number_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  size_t number_ = 0;
};

// Cause text of a file that is not UTF-8.
inline constexpr const char* kNotUtf8 = "текст не в кодировке UTF-8";

}  // namespace ostrel::core
