/*
 * Checks check_json_bounds with a 1024-byte, depth-3 bound: text exactly at either bound passes,
 * one step past it is refused with that bound's message, and brackets inside strings add no depth.
 */
#include "core/json_depth.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ostrel::core {
namespace {

TEST(JsonBounds, TextWithinBothBoundsPassesAndEachBoundHasItsReason) {
  // Size first, then depth, as the cases show: 1022 spaces between two brackets make 1024 bytes
  // and pass, while 1023 spaces make 1025 bytes and are refused.
  constexpr JsonBounds kBounds{1024, 3};
  struct Case {
    const char* what;
    std::string text;
    std::optional<std::string> refused;  // none: within the bounds
  };
  const Case cases[] = {
      {"as deep as the bound", R"({"a": [[1]]})", std::nullopt},
      {"brackets inside strings do not count", R"({"a": "[[[[{{{{\"]]]]"})", std::nullopt},
      {"as long as the bound", "[" + std::string(1022, ' ') + "]", std::nullopt},
      {"one level too deep", R"({"a": [[[1]]]})", "вложенность больше 3 уровней"},
      {"one byte too long", "[" + std::string(1023, ' ') + "]", "больше 1 КиБ"},
      {"far too deep, and not even JSON", std::string(1000, '['), "вложенность больше 3 уровней"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto checked = check_json_bounds(c.text, kBounds);
    // An ASSERT ends the test on a mismatch, so error() is never read from a passing result.
    ASSERT_EQ(checked.ok(), !c.refused.has_value());
    if (c.refused) {
      EXPECT_EQ(checked.error().display(), *c.refused);
    }
  }
  EXPECT_EQ(json_too_large_text(size_t{8} << 20), "больше 8 МиБ");
}

}  // namespace
}  // namespace ostrel::core
