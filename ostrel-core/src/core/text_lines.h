// Plain-text files read as lines: the byte-order mark and line ends.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::core {

// The text without a leading UTF-8 byte-order mark (Excel and Notepad write one).
std::string_view strip_utf8_bom(std::string_view text);

// Walks the lines of a text: a line ends at a line feed, a carriage return, or the two together
// (what Windows, old Macintosh and Unix programs write). A final line end opens no further line.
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

// The same lines read from a stream a piece at a time, so a file is never held whole.
class StreamLineReader {
 public:
  explicit StreamLineReader(std::istream& in);

  // The next line, or false at the end of the stream (or when reading fails: see bad()).
  bool next(std::string& line);
  bool bad() const { return in_.bad(); }

 private:
  bool fill();

  std::istream& in_;
  std::vector<char> chunk_;
  size_t pos_ = 0;
  size_t size_ = 0;
  bool after_cr_ = false;  // the last line ended at a carriage return: a line feed next belongs to it
};

// The number of line ends in a piece of text; `after_cr` carries a carriage return at the end
// of one piece over to the next, so a CR LF split between pieces counts once.
size_t count_line_ends(std::string_view piece, bool& after_cr);

// Cause text of a file that is not UTF-8.
inline constexpr const char* kNotUtf8 = "текст не в кодировке UTF-8";

}  // namespace ostrel::core
