/*
 * Splits text into lines that end at "\n", "\r" or "\r\n": LineReader works over a whole string
 * view, StreamLineReader over an istream read in 64 KiB chunks, and count_line_ends over pieces
 * fed one after another. The last two carry a pending "\r" across chunk or piece boundaries, so a
 * split "\r\n" counts once.
 */
#include "core/text_lines.h"

#include <algorithm>

namespace ostrel::core {

std::string_view strip_utf8_bom(std::string_view text) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  return text;
}

bool LineReader::next(std::string_view& line) {
  if (pos_ >= text_.size()) return false;
  const size_t end = std::min(text_.find_first_of("\r\n", pos_), text_.size());
  line = text_.substr(pos_, end - pos_);
  pos_ = end;
  // A "\r" takes a following "\n" with it, so "a\r\nb" gives "a" then "b", and a final line end
  // yields no extra empty line.
  if (pos_ < text_.size() && text_[pos_++] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  ++number_;
  return true;
}

StreamLineReader::StreamLineReader(std::istream& in) : in_(in), chunk_(size_t{1} << 16) {}

bool StreamLineReader::fill() {
  if (!in_.read(chunk_.data(), static_cast<std::streamsize>(chunk_.size())) && in_.gcount() <= 0) return false;
  size_ = static_cast<size_t>(in_.gcount());
  pos_ = 0;
  return size_ > 0;
}

bool StreamLineReader::next(std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    if (pos_ >= size_ && !fill()) return any;
    // The "\n" of a "\r\n" split across two chunks is dropped here, after the refill.
    if (after_cr_) {
      after_cr_ = false;
      if (chunk_[pos_] == '\n') ++pos_;
      continue;
    }
    any = true;
    size_t end = pos_;
    while (end < size_ && chunk_[end] != '\n' && chunk_[end] != '\r') ++end;
    line.append(chunk_.data() + pos_, end - pos_);
    if (end == size_) {
      pos_ = size_;
      continue;
    }
    after_cr_ = chunk_[end] == '\r';
    pos_ = end + 1;
    return true;
  }
}

size_t count_line_ends(std::string_view piece, bool& after_cr) {
  size_t ends = 0;
  for (const char c : piece) {
    if (c == '\n') {
      if (!after_cr) ++ends;
      after_cr = false;
    } else if (c == '\r') {
      ++ends;
      after_cr = true;
    } else {
      after_cr = false;
    }
  }
  return ends;
}

}  // namespace ostrel::core
