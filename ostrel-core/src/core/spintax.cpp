#include "core/spintax.h"

#include "core/utf8.h"

namespace ostrel::core {
namespace {

// The open levels of braces with their options, kept in one buffer instead of on the call stack.
// Text is only ever appended to the last option of the innermost level, which is always at the
// end of the buffer; the enclosing level's last option ends where the innermost level begins.
class LevelStack {
 public:
  LevelStack() { open(); }

  bool empty() const { return level_first_.empty(); }
  size_t option_count() const { return option_start_.size() - level_first_.back(); }

  void open() {
    level_first_.push_back(option_start_.size());
    option_start_.push_back(text_.size());
  }
  void new_option() { option_start_.push_back(text_.size()); }
  void append(char32_t c) { append_utf8(text_, c); }

  // Ends the innermost level with its option `k`, which joins the enclosing level's last option.
  void close_with(size_t k) {
    const size_t first = level_first_.back();
    const size_t level_begin = option_start_[first];
    const size_t begin = option_start_[first + k];
    if (first + k + 1 < option_start_.size()) text_.resize(option_start_[first + k + 1]);
    text_.erase(level_begin, begin - level_begin);
    option_start_.resize(first);
    level_first_.pop_back();
  }

  std::string take() { return std::move(text_); }

 private:
  std::string text_;
  std::vector<size_t> option_start_;  // byte offset of every option of every open level
  std::vector<size_t> level_first_;   // index in option_start_ of each level's first option
};

}  // namespace

std::string pick(std::vector<std::string> options, RandomSource& rng) {
  if (options.empty()) return {};
  return std::move(options[rng.below(options.size())]);
}

SpintaxExpansion expand_at(std::u32string_view chars, size_t start, RandomSource& rng) {
  if (start >= chars.size()) return {std::string(), start};
  LevelStack levels;
  size_t i = start;
  while (i < chars.size()) {
    const char32_t c = chars[i++];
    switch (c) {
      case U'\\':
        if (i < chars.size()) {
          levels.append(chars[i++]);
        } else {
          levels.append(c);
        }
        break;
      case U'{':
        levels.open();
        break;
      case U'|':
        levels.new_option();
        break;
      case U'}':
        levels.close_with(rng.below(levels.option_count()));
        if (levels.empty()) return {levels.take(), i};
        break;
      default:
        levels.append(c);
        break;
    }
  }
  // The text ended inside open levels: each, innermost first, gives its only option as it is
  // or a choice among several.
  while (true) {
    const size_t n = levels.option_count();
    levels.close_with(n == 1 ? 0 : rng.below(n));
    if (levels.empty()) return {levels.take(), chars.size()};
  }
}

std::string expand(std::string_view text, RandomSource& rng) { return expand_at(decode_utf8(text), 0, rng).text; }

}  // namespace ostrel::core
