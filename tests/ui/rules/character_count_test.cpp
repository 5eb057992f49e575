// The editor's character count in Unicode scalar values.
#include <gtest/gtest.h>

#include "ui/rules/character_count.h"

namespace ostrel::gui::ui::message {
namespace {

TEST(CharacterCount, ScalarValues) {
  const struct {
    std::string_view text;
    size_t count;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"Привет", 6},
      {"Привет 👋🎉", 9},
      {"❤️", 2},  // heart and its variation selector
      {"✔️ ok", 5},
      {" \n \n", 4},  // blanks and line feeds count
      {"a\xFF"
       "b",
       3},  // an ill-formed byte counts one
  };
  for (const auto& c : cases) EXPECT_EQ(character_count(c.text), c.count) << c.text;
  EXPECT_EQ(character_count_text("Привет ❤️"), "9 симв.");
}

}  // namespace
}  // namespace ostrel::gui::ui::message
