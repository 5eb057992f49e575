// Unsigned decimal numbers in text: one or more ASCII digits after an optional single "+",
// nothing else (no blanks, no sign "-"), within the type's range.
#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <string_view>

namespace ostrel::core {

template <std::unsigned_integral T>
std::optional<T> parse_unsigned_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
  }
  T value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace ostrel::core
