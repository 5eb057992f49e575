#include "core/text_lines.h"

namespace ostrel::core {

std::string_view strip_utf8_bom(std::string_view text) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  return text;
}

bool LineReader::next(std::string_view& line) {
  if (pos_ >= text_.size()) return false;
  const size_t lf = text_.find('\n', pos_);
  const size_t end = lf == std::string_view::npos ? text_.size() : lf;
  line = text_.substr(pos_, end - pos_);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  pos_ = lf == std::string_view::npos ? text_.size() : lf + 1;
  ++number_;
  return true;
}

}  // namespace ostrel::core
