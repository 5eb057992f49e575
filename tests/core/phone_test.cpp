/*
 * Tests for handling phone text. They cover telling Telegram user names from numbers, normalizing
 * a number in the normal mode (ten national digits) and the full-number mode (all digits),
 * checking for one repeated character, formatting ten digits for display, and building the
 * WhatsApp and Max forms. Each test runs one table of inputs and expected results through a single
 * function.
 */
#include <gtest/gtest.h>

#include "core/phone.h"

namespace ostrel::core {
namespace {

// An @ after leading blanks marks a name even with nothing or only digits after it. Empty and
// blank text is never a name.
TEST(TelegramUsername, TellsUserNamesFromPhones) {
  const struct {
    const char* text;
    bool user;
  } cases[] = {
      {"@shop_team", true},
      {"vip_client", true},
      {" @x", true},
      {"@", true},
      {"\t@12345\n", true},
      {"+7 (912) 345-67-89", false},
      {"Иван Петров", false},
      {"89123456789", false},
      {"", false},
      {"   ", false},
      {"тест1 z", true},
      {"#(123)", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_telegram_username(c.text), c.user) << c.text;
}

struct NormalizeCase {
  std::string raw;
  std::optional<std::string> expected;
};

TEST(NormalizePhone, NormalMode) {
  // Digits are gathered from the text first. Eleven digits starting with 7 or 8 lose that digit,
  // ten digits stay, and other counts fail. For example, "+7 (900) 123-45-67" gives 79001234567,
  // then 9001234567. "69001234567" fails because 6 is neither prefix. A result of one repeated
  // digit also fails.
  const NormalizeCase cases[] = {
      {"+7 (900) 123-45-67", "9001234567"},
      {"8 900 123 45 67", "9001234567"},
      {"79001234567", "9001234567"},
      {"89001234567", "9001234567"},
      {"  9001234567  ", "9001234567"},
      {"\xC2\xA0\t9001234567\xE3\x80\x80\n", "9001234567"},  // no-break and ideographic spaces
      {"7001234567", "7001234567"},                          // ten digits beginning with 7 stay
      {"тел. 900-123-45-67", "9001234567"},                  // letters and dots are dropped
      {"9001234567\xD9\xA3", "9001234567"},                  // an Arabic-Indic digit is not a digit here
      {"69001234567", std::nullopt},
      {"900123456", std::nullopt},
      {"+44 7911 123456", std::nullopt},
      {"447911123456", std::nullopt},
      {"77777777777", std::nullopt},  // the last ten digits are all the same
      {"80000000000", std::nullopt},
      {"0000000000", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"@ivan_petrov", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_phone(c.raw, false), c.expected) << c.raw;
}

// Every digit is kept with no prefix cut. A single digit fails, as does a run of one repeated
// digit like "1111". Two differing digits are enough.
TEST(NormalizePhone, FullNumberMode) {
  const NormalizeCase cases[] = {
      {"+44 7911 123456", "447911123456"},
      {"447911123456", "447911123456"},
      {"+7 (900) 123-45-67", "79001234567"},  // the country code is kept, nothing is cut
      {"9001234567", "9001234567"},
      {"12", "12"},
      {" 1-2 ", "12"},
      {"5", std::nullopt},
      {"1111", std::nullopt},
      {"", std::nullopt},
      {" \t ", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_phone(c.raw, true), c.expected) << c.raw;
}

TEST(AllSameDigit, ComparesCharacters) {
  // An empty string counts as all the same.
  EXPECT_TRUE(all_same_digit(""));
  EXPECT_TRUE(all_same_digit("7"));
  EXPECT_TRUE(all_same_digit("0000000000"));
  EXPECT_FALSE(all_same_digit("0000000001"));
  // UTF-8 characters are compared, not bytes, and any character is accepted, not only digits.
  // "ёёё" is one two-byte character three times, and "ёе" is two different ones.
  EXPECT_TRUE(all_same_digit("ёёё"));  // characters, not bytes
  EXPECT_FALSE(all_same_digit("ёе"));
}

TEST(FormatPhoneDisplay, TenDigitsOnly) {
  struct Case {
    std::string text, expected;
  };
  // Only exactly ten ASCII digits become +7(XXX)XXX-XX-XX. Anything else comes back unchanged:
  // surrounding blanks, eleven digits, a letter, or a non-ASCII digit.
  const Case cases[] = {
      {"9001234567", "+7(900)123-45-67"},
      {"4951234567", "+7(495)123-45-67"},
      {"79001234567", "79001234567"},
      {"900123456", "900123456"},
      {" 9001234567", " 9001234567"},  // not trimmed
      {"900123456 ", "900123456 "},
      {"90012345a7", "90012345a7"},
      {"900123456\xD9\xA3", "900123456\xD9\xA3"},
      {"@ivan_petrov", "@ivan_petrov"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(format_phone_display(c.text), c.expected) << c.text;
}

TEST(MessengerPhoneForms, WhatsAppAndMax) {
  struct Case {
    std::string number, country_code;
    bool full;
    std::string whatsapp, max;
  };
  // WhatsApp takes the country code as written, including a leading +. Max always starts with a
  // single + and does not double one already in the code. In full mode the code is ignored. An
  // empty number and code still give "+" for Max.
  const Case cases[] = {
      {"9001234567", "7", false, "79001234567", "+79001234567"},
      {"9001234567", "+7", false, "+79001234567", "+79001234567"},
      {"9001234567", "375", false, "3759001234567", "+3759001234567"},
      {"447911123456", "7", true, "447911123456", "+447911123456"},
      {"447911123456", "+7", true, "447911123456", "+447911123456"},  // no country code in full mode
      {"9001234567", "", false, "9001234567", "+9001234567"},
      {"", "", false, "", "+"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(build_whatsapp_phone_param(c.number, c.country_code, c.full), c.whatsapp)
        << c.number << " " << c.country_code;
    EXPECT_EQ(build_max_phone_search_query(c.number, c.country_code, c.full), c.max)
        << c.number << " " << c.country_code;
  }
}

}  // namespace
}  // namespace ostrel::core
