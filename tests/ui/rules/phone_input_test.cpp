// The recipients card's input rules: the live mask, what the input keeps, the plural word.
#include <gtest/gtest.h>

#include <string>

#include "ui/rules/phone_input.h"

namespace ostrel::gui::ui::recipients {
namespace {

TEST(PhoneMask, GrowsDigitByDigit) {
  const struct {
    const char* typed;
    const char* masked;
  } cases[] = {
      {"", ""},
      {"9", "+7(9"},
      {"900", "+7(900"},
      {"9001", "+7(900)1"},
      {"9001234", "+7(900)123-4"},
      {"900123456", "+7(900)123-45-6"},
      {"9001234567", "+7(900)123-45-67"},
      {"7", ""},
      {"8", ""},
      {"89001234567", "+7(900)123-45-67"},
      {"79001234567", "+7(900)123-45-67"},
      {"+7 (900) 123-45-67", "+7(900)123-45-67"},
      {"900123456789", "+7(900)123-45-67"},  // at most ten digits
      {"8 900 123 45 67 99", "+7(900)123-45-67"},
      {"0", "+7(0"},
      {"77", "+7(7"},  // only the first 7 is dropped
      {"абв - ()", ""},
      {"٣٤", ""},  // digits of other scripts are not ASCII
  };
  for (const auto& c : cases) EXPECT_EQ(format_phone_mask(c.typed), c.masked) << c.typed;
}

TEST(PhoneMask, TheMaskedPrefixAbsorbsItsOwnSeven) {
  // Typing goes on after "+7(": the prefix's 7 is the first digit and is dropped again.
  std::string field;
  for (const char digit : std::string("9001234567")) {
    field = format_phone_mask(field + digit);
  }
  EXPECT_EQ(field, "+7(900)123-45-67");
}

TEST(PluralNomer, CountsOfTheHeader) {
  const struct {
    uint64_t n;
    const char* word;
  } cases[] = {{0, "номеров"}, {1, "номер"},     {2, "номера"},    {3, "номера"},   {4, "номера"},
               {5, "номеров"}, {11, "номеров"},  {12, "номеров"},  {14, "номеров"}, {21, "номер"},
               {22, "номера"}, {112, "номеров"}, {111, "номеров"}, {101, "номер"},  {1004, "номера"}};
  for (const auto& c : cases) EXPECT_EQ(plural_nomer(c.n), c.word) << c.n;
}

TEST(MaskedInput, WhatStaysAsTyped) {
  const struct {
    const char* typed;
    bool full_number_mode;
    std::optional<std::string> result;
  } cases[] = {
      {"@durov", false, std::nullopt},
      {"  @my_name 42", false, std::nullopt},
      {"ivan99", false, std::nullopt},
      {"Z", false, std::nullopt},
      {"+380 50 123 45 67", true, std::nullopt},  // full-number mode: no mask
      {"8900", true, std::nullopt},
      {"+7(900", false, std::nullopt},  // already masked
      {"", false, std::nullopt},
      // A lone 7 or 8 shows the prefix, so the next digit starts the code; the prefix alone
      // (deleted back to) empties the field.
      {"8", false, "+7("},
      {"7", false, "+7("},
      {"+7(", false, ""},
      {"+7", false, ""},
      {"87", false, "+7(7"},
      {"Иван", false, ""},
      {"   ", false, ""},
      {"+380 50 123 45 67", false, "+7(380)501-23-45"},
      {"+7(9001", false, "+7(900)1"},
  };
  for (const auto& c : cases) EXPECT_EQ(masked_input(c.typed, c.full_number_mode), c.result) << c.typed;
}

}  // namespace
}  // namespace ostrel::gui::ui::recipients
