#include <gtest/gtest.h>

#include "core/phone.h"

namespace ostrel::core {
namespace {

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
  EXPECT_TRUE(all_same_digit(""));
  EXPECT_TRUE(all_same_digit("7"));
  EXPECT_TRUE(all_same_digit("0000000000"));
  EXPECT_FALSE(all_same_digit("0000000001"));
  EXPECT_TRUE(all_same_digit("ёёё"));  // characters, not bytes
  EXPECT_FALSE(all_same_digit("ёе"));
}

TEST(FormatPhoneDisplay, TenDigitsOnly) {
  struct Case {
    std::string text, expected;
  };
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

namespace ostrel::core {
namespace {

// Lines as lists hold them: the number alone in its written forms, and beside a time, a date,
// an order number, a name, or in the program's own per-send files.
TEST(PhoneInLine, TheNumberBesideOtherFields) {
  const struct {
    const char* line;
    const char* normal;  // "" for none
    const char* full;
  } cases[] = {
      {"+7 (900) 111-22-33", "9001112233", "79001112233"},
      {"8 900 111 22 33", "9001112233", "89001112233"},
      {"8(900)1112233", "9001112233", "89001112233"},
      {"+7.900.111.22.33", "9001112233", "79001112233"},
      {"+7\u00a0900\u00a0111\u00a022\u00a033", "9001112233", "79001112233"},
      {"8\u2013900\u2013111\u201322\u201333", "9001112233", "89001112233"},
      {"  9001112233  ", "9001112233", "9001112233"},
      {"17:05:20 , 9001112233", "9001112233", "9001112233"},
      {"17:05:20 , +7 900 111-22-33", "9001112233", "79001112233"},
      {"9001112233 , 17:05:20", "9001112233", "9001112233"},
      {"12.05.2024 79001112233", "9001112233", "79001112233"},
      {"12.05.2024 8 900 111 22 33", "9001112233", "89001112233"},
      {"12.05.2024 900 111 22 33", "9001112233", "9001112233"},
      {"2024-05-12 +7 (900) 111-22-33", "9001112233", "79001112233"},
      {"2024-05-12;+7 (900) 111-22-33;Иван", "9001112233", "79001112233"},
      {"2024 79001112233", "9001112233", "202479001112233"},  // a plain line of 15 digits is one number
      {"Заказ 123456: 8 900 111 22 33", "9001112233", "89001112233"},
      {"Заказ №4512 от 12.05.2024, тел. 89001112233", "9001112233", "89001112233"},
      {"9001112233\t2", "9001112233", "9001112233"},
      {"Иван Петров 79001112233", "9001112233", "79001112233"},
      {"79001112233 Иван", "9001112233", "79001112233"},
      {"тел.: 916-000-11-22", "9160001122", "9160001122"},
      {"8 900 111 22 33 2", "", "890011122332"},  // one run of 12 digits: no number is guessed out of it
      {"+7 900 111-22-33 доб. 15", "9001112233", "79001112233"},
      {"17:05:20 , +44 20 7946 0958", "", "442079460958"},
      {"+44 7911 123456", "", "447911123456"},
      {"12345", "", "12345"},
      // Per-send lines of an e-mail campaign and of an Avito run: no phone number in them.
      {"ivan@mail.ru , 550 5.1.1 User unknown", "", ""},
      {"17:05:20 , https://www.avito.ru/moskva/telefony/iphone_3745671234 , Не удалось открыть чат", "", ""},
      {"https://www.avito.ru/item_3745671234\tПропущен — уже писали", "", ""},
      // Logs of refusals: a date and a time of day before the number are neither part of it.
      {"12.05.2024 10:30 89001112233", "9001112233", "89001112233"},
      {"12.05.2024 10:30:15 8 900 111-22-33", "9001112233", "89001112233"},
      {"2024-05-12 89001112233", "9001112233", "89001112233"},
      {"2024-05-12 8 900 111-22-33", "9001112233", "89001112233"},
      {"12-05-2024 8 (900) 111-22-33", "9001112233", "89001112233"},
      {"2024-05-12T10:30:00 +7 900 111-22-33", "9001112233", "79001112233"},
      {"10:30 8 900 111 22 33", "9001112233", "89001112233"},
      {"12.05.24 9001112233", "9001112233", "9001112233"},
      // An item number before the number.
      {"1) 89001112233", "9001112233", "89001112233"},
      {"1. 8 900 111 22 33", "9001112233", "89001112233"},
      {"2) +7 900 111 22 33", "9001112233", "79001112233"},
      // Dashes that join a number make no date of its groups.
      {"8-900-111-22-33", "9001112233", "89001112233"},
      {"900-12-05-2024", "", "90012052024"},
      {"Телефон", "", ""},
      {"17:05:20", "", ""},
      {"12.05.2024", "", ""},
      {"2024-05-12 10:30", "", ""},
      {"77777777777", "", ""},
      {"1234567890123456", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_phone_in_line(c.line, false).value_or(""), c.normal) << c.line;
    EXPECT_EQ(find_phone_in_line(c.line, true).value_or(""), c.full) << c.line << " (full)";
  }
}

TEST(PhonesInLine, EveryNumberOfALineInItsOrder) {
  using Numbers = std::vector<std::string>;
  const struct {
    const char* line;
    Numbers normal, full;
  } cases[] = {
      {"Иван\t+7 (900) 111-22-33\t8 900 444 55 66", {"9001112233", "9004445566"}, {"79001112233", "89004445566"}},
      {"89001112233;79004445566", {"9001112233", "9004445566"}, {"89001112233", "79004445566"}},
      {"12.05.2024 8 900 111 22 33", {"9001112233"}, {"89001112233"}},
      {"17:05:20 , 9001112233", {"9001112233"}, {"9001112233"}},
      {"+7 900 111-22-33", {"9001112233"}, {"79001112233"}},
      {"Заказ 123456: 8 900 111 22 33 2", {}, {"890011122332"}},
      {"12.05.2024 10:30 89001112233; 13.05.2024 11:00 8 900 444 55 66",
       {"9001112233", "9004445566"},
       {"89001112233", "89004445566"}},
      {"ivan@mail.ru , 550 5.1.1 User unknown", {}, {}},
      {"", {}, {}},
      // Two numbers with only blanks between them are two numbers.
      {"8 900 111-22-91 8 900 111-22-92", {"9001112291", "9001112292"}, {"89001112291", "89001112292"}},
      {"+7 900 111 22 91  900 111 22 92", {"9001112291", "9001112292"}, {"79001112291", "9001112292"}},
      {"900 111 22 91\u00a0900 111 22 92", {"9001112291", "9001112292"}, {"9001112291", "9001112292"}},
      {"8 900 111 22 91 8 900 111 22 92 8 900 111 22 93",
       {"9001112291", "9001112292", "9001112293"},
       {"89001112291", "89001112292", "89001112293"}},
      // Only blanks part them: digits joined by dashes are one run, and a rest that is no number
      // makes the whole run none.
      {"8-900-111-22-91-8-900-111-22-92", {}, {}},
      {"8 900 111 22 91 8 900 111", {}, {}},
      // A day and month without a year beside a number are no part of it.
      {"8 900 111-22-33 (12.05)", {"9001112233"}, {"89001112233"}},
      {"12/05 89001112244", {"9001112244"}, {"89001112244"}},
      {"12.05 8 (900) 111-22-55", {"9001112255"}, {"89001112255"}},
      {"89001112266 31.12", {"9001112266"}, {"89001112266"}},
      {"+7.900.111.22.77", {"9001112277"}, {"79001112277"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_phones_in_line(c.line, false), c.normal) << c.line;
    EXPECT_EQ(find_phones_in_line(c.line, true), c.full) << c.line << " (full)";
  }
}

TEST(PhoneInLine, ALongLineTakesLinearTime) {
  std::string line;
  for (int i = 0; i < 200000; ++i) line += "1 2, ";
  line += "9001112233";
  EXPECT_EQ(find_phone_in_line(line, false).value_or(""), "9001112233");
}

}  // namespace
}  // namespace ostrel::core
