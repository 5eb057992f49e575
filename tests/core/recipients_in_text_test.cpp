// The one reader of recipients: what a phone list takes from a line or cell, and what a
// refusers' file holding the same text keeps from being written to.
#include "core/recipients_in_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/exclusion_text.h"
#include "core/import.h"
#include "core/recipient_identity.h"
#include "support/files/temp_dir.h"

namespace ostrel::core {
namespace {

using Ids = std::vector<std::string>;

// Lines as lists and refusers' files hold them: the number alone in its written forms, beside a
// time, a date, an order number, a count, a sum or a name, several on a line, in links, and the
// program's own per-send lines.
TEST(RecipientsInText, TheNumbersAListTakesInTheOrderWritten) {
  const struct {
    const char* text;
    Ids normal, full;
  } cases[] = {
      {"+7 (900) 111-22-33", {"9001112233"}, {"79001112233"}},
      {"8 900 111 22 33", {"9001112233"}, {"89001112233"}},
      {"8(900)1112233", {"9001112233"}, {"89001112233"}},
      {"+7.900.111.22.33", {"9001112233"}, {"79001112233"}},
      {"+7\u00a0900\u00a0111\u00a022\u00a033", {"9001112233"}, {"79001112233"}},
      {"8\u2013900\u2013111\u201322\u201333", {"9001112233"}, {"89001112233"}},
      {"8 900\u200b111 22 33", {"9001112233"}, {"89001112233"}},
      {"  9001112233  ", {"9001112233"}, {"9001112233"}},
      {"8-900-111-22-33", {"9001112233"}, {"89001112233"}},
      // The program's own per-send lines, logs of refusals, orders and names beside the number.
      {"17:05:20 , 9001112233", {"9001112233"}, {"9001112233"}},
      {"17:05:20 , +7 900 111-22-33", {"9001112233"}, {"79001112233"}},
      {"9001112233 , 17:05:20", {"9001112233"}, {"9001112233"}},
      {"12.05.2024 79001112233", {"9001112233"}, {"79001112233"}},
      {"12.05.2024 8 900 111 22 33", {"9001112233"}, {"89001112233"}},
      {"12.05.2024 900 111 22 33", {"9001112233"}, {"9001112233"}},
      {"2024-05-12;+7 (900) 111-22-33;Иван", {"9001112233"}, {"79001112233"}},
      {"2024 79001112233", {"9001112233"}, {"202479001112233"}},  // a plain line of 15 digits is one number
      {"12.05.2024 10:30:15 8 900 111-22-33", {"9001112233"}, {"89001112233"}},
      {"2024-05-12T10:30:00 +7 900 111-22-33", {"9001112233"}, {"79001112233"}},
      {"10:30 8 900 111 22 33", {"9001112233"}, {"89001112233"}},
      {"12.05.24 9001112233", {"9001112233"}, {"9001112233"}},
      {"8 900 111-22-33 (12.05)", {"9001112233"}, {"89001112233"}},
      {"12/05 89001112244", {"9001112244"}, {"89001112244"}},
      {"89001112266 31.12", {"9001112266"}, {"89001112266"}},
      {"Заказ 123456: 8 900 111 22 33", {"9001112233"}, {"89001112233"}},
      {"Заказ №4512 от 12.05.2024, тел. 89001112233", {"9001112233"}, {"89001112233"}},
      {"ООО Ромашка, ИНН 7701234567, тел. 8 900 111-22-33", {"9001112233"}, {"89001112233"}},
      {"Иван Петров 79001112233", {"9001112233"}, {"79001112233"}},
      {"тел.: 916-000-11-22", {"9160001122"}, {"9160001122"}},
      {"+7 900 111-22-33 доб. 15", {"9001112233"}, {"79001112233"}},
      {"1) 89001112233", {"9001112233"}, {"89001112233"}},
      {"1. 8 900 111 22 33", {"9001112233"}, {"89001112233"}},
      {"2) +7 900 111 22 33", {"9001112233"}, {"79001112233"}},
      // A short number, a count, a day or a sum beside the number is no part of it.
      {"8 900 111-22-33 2", {"9001112233"}, {"890011122332"}},
      {"8 900 111-22-33 2 раза", {"9001112233"}, {"890011122332"}},
      {"8 900 111-22-33 (2)", {"9001112233"}, {"890011122332"}},
      {"8 900 111-22-33 12 мая", {"9001112233"}, {"8900111223312"}},
      {"8 900 111-22-33 15 000 руб", {"9001112233"}, {"89001112233"}},
      {"1 89001112266", {"9001112266"}, {"189001112266"}},
      {"кв. 5 8 900 111 22 33", {"9001112233"}, {"589001112233"}},
      {"1 500 000 8 900 111 22 33", {"9001112233"}, {"89001112233"}},
      {"Заказ 123456: 8 900 111 22 33 2", {"9001112233"}, {"890011122332"}},
      // Several numbers on a line, a comma, a semicolon, a slash or blanks apart.
      {"89001112233 89001112244", {"9001112233", "9001112244"}, {"89001112233", "89001112244"}},
      {"89001112233, 89001112244", {"9001112233", "9001112244"}, {"89001112233", "89001112244"}},
      {"+79001112233 +79001112244", {"9001112233", "9001112244"}, {"79001112233", "79001112244"}},
      {"89001112233/89001112244", {"9001112233", "9001112244"}, {"89001112233", "89001112244"}},
      {"89001112233;79004445566", {"9001112233", "9004445566"}, {"89001112233", "79004445566"}},
      {"Иван\t+7 (900) 111-22-33\t8 900 444 55 66", {"9001112233", "9004445566"}, {"79001112233", "89004445566"}},
      {"8 900 111-22-91 8 900 111-22-92", {"9001112291", "9001112292"}, {"89001112291", "89001112292"}},
      {"+7 900 111 22 91  900 111 22 92", {"9001112291", "9001112292"}, {"79001112291", "9001112292"}},
      {"8 900 111 22 91 8 900 111 22 92 8 900 111 22 93",
       {"9001112291", "9001112292", "9001112293"},
       {"89001112291", "89001112292", "89001112293"}},
      {"8-900-111-22-91-8-900-111-22-92", {"9001112291", "9001112292"}, {"89001112291", "89001112292"}},
      {"8 900 111 22 91 8 900 111", {"9001112291"}, {"89001112291"}},
      {"12.05.2024 10:30 89001112233; 13.05.2024 11:00 8 900 444 55 66",
       {"9001112233", "9004445566"},
       {"89001112233", "89004445566"}},
      // Links to a phone's chat name the number.
      {"https://wa.me/79001112233", {"9001112233"}, {"79001112233"}},
      {"wa.me/79001112233?text=Здравствуйте", {"9001112233"}, {"79001112233"}},
      {"https://api.whatsapp.com/send?phone=79001112233&text=2", {"9001112233"}, {"79001112233"}},
      {"api.whatsapp.com/send/?phone=%2B79001112233", {"9001112233"}, {"79001112233"}},
      {"whatsapp://send?phone=79001112233", {"9001112233"}, {"79001112233"}},
      {"https://t.me/+79001112233", {"9001112233"}, {"79001112233"}},
      {"Иван: https://wa.me/79001112233, 8 900 444-55-66",
       {"9001112233", "9004445566"},
       {"79001112233", "89004445566"}},
      // No number: other countries' in the normal mode, links, addresses, dates and times alone.
      {"17:05:20 , +44 20 7946 0958", {}, {"442079460958"}},
      {"+44 7911 123456", {}, {"447911123456"}},
      {"12345", {}, {"12345"}},
      {"900-12-05-2024", {}, {"90012052024"}},
      {"ivan@mail.ru , 550 5.1.1 User unknown", {}, {}},
      {"17:05:20 , https://www.avito.ru/moskva/telefony/iphone_3745671234 , Не удалось открыть чат", {}, {}},
      {"https://www.avito.ru/item_3745671234\tПропущен — уже писали", {}, {}},
      {"Телефон", {}, {}},
      {"17:05:20", {}, {}},
      {"12.05.2024", {}, {}},
      {"2024-05-12 10:30", {}, {}},
      {"77777777777", {}, {}},
      {"1234567890123456", {}, {}},
      {"", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(listed_recipients(c.text, false, false), c.normal) << c.text;
    EXPECT_EQ(listed_recipients(c.text, true, false), c.full) << c.text << " (full)";
  }
}

// What a refusers' file keeps out beyond what a list takes: the text as a typed entry, numbers
// in links, addresses, after labels and within longer runs, and in Telegram runs user names
// wherever they stand.
TEST(RecipientsInText, WhatARefusersFileKeepsOutBeyondTheList) {
  const struct {
    const char* text;
    bool user_names;
    Ids listed;
    Ids kept_out_too;
  } cases[] = {
      {"ИНН 7701234567", false, {}, {"7701234567"}},
      {"ООО Ромашка (ИНН 7701234567)", false, {}, {"7701234567"}},
      {"89001112233@mail.ru", false, {}, {"9001112233"}},
      {"https://example.ru/order/89001112233", false, {}, {"9001112233"}},
      {"кв. 5 8 900 111 22 33", false, {"9001112233"}, {"5890011122"}},
      {"+44 20 7946 0958", false, {}, {"2079460958"}},
      // A typed entry is sent to all its digits.
      {"1a2b3c4d5e6f7g8h9i0", false, {}, {"1234567890"}},
      // Telegram: user names marked, alone in their text, or among other words.
      {"@Ivan_Petrov", true, {"@ivan_petrov"}, {}},
      {"https://t.me/Anna_S", true, {"@anna_s"}, {}},
      {"Связаться: t.me/anna_s или @oleg_s", true, {"@anna_s", "@oleg_s"}, {}},
      {"anna_smirnova", true, {}, {"@anna_smirnova"}},
      {"17:05:20 , anna_smirnova", true, {}, {"@anna_smirnova"}},
      {"ivan_petrov — отписался", true, {}, {"@ivan_petrov"}},
      {"Ivan Petrov 8 900 111-22-33", true, {"9001112233"}, {"@ivan", "@petrov"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(listed_recipients(c.text, false, c.user_names), c.listed);
    auto read = read_exclusions_text(c.text, false, c.user_names);
    ASSERT_TRUE(read.ok()) << read.error().display();
    for (const Ids* ids : {&c.listed, &c.kept_out_too})
      for (const std::string& id : *ids) EXPECT_TRUE(read->people.count(id)) << id;
  }
  // Words that are no user name name no one.
  EXPECT_FALSE(read_exclusions_text("Да\nнет, отписался\nИНН 7701234567", false, true)->names_anyone());
}

// Whatever a list would send to from a text (its listed recipients, and the text itself typed
// into the list), a refusers' file holding that text keeps out: as a line, and as a cell of a
// table under any header.
TEST(RecipientsInText, ARefusersFileKeepsOutWhateverAListWouldTakeFromTheSameText) {
  const std::vector<std::string> pieces = {"+7 (900) 111-22-33",
                                           "8 900 111 22 33",
                                           "89001112244",
                                           "9001112255",
                                           "wa.me/79001112266",
                                           "https://api.whatsapp.com/send?phone=79001112277",
                                           "t.me/+79001112288",
                                           "@ivan_petrov",
                                           "t.me/anna_s",
                                           "oleg_s",
                                           "2",
                                           "2 раза",
                                           "(2)",
                                           "12 мая",
                                           "15 000 руб",
                                           "12.05.2024",
                                           "10:30",
                                           "ИНН 7701234567",
                                           "Заказ №12",
                                           "кв. 5",
                                           "—",
                                           "отписался",
                                           "a@b.ru",
                                           "+44 20 7946 0958",
                                           "7 900"};
  const std::vector<std::string> joins = {" ", ", ", "; ", " / ", ""};
  size_t checked = 0;
  for (const std::string& a : pieces)
    for (const std::string& b : pieces)
      for (const std::string& join : joins) {
        const std::string text = a + join + b;
        for (const bool full : {false, true})
          for (const bool names : {false, true}) {
            std::set<std::string> wanted;
            for (const std::string& id : listed_recipients(text, full, names)) wanted.insert(id);
            // The text typed into the list is sent to its identity: a number, or a user name.
            const std::string typed = recipient_identity(text, full, names);
            if (!typed.empty() && std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; }))
              wanted.insert(typed);
            if (names && typed.starts_with('@') && is_telegram_name(typed.substr(1))) wanted.insert(typed);
            for (const std::string& file : {text, "Клиент;Телефон\nИван;\"" + text + "\"\n"}) {
              auto read = read_exclusions_text(file, full, names);
              ASSERT_TRUE(read.ok()) << file << ": " << read.error().display();
              for (const std::string& id : wanted)
                ASSERT_TRUE(read->people.count(id))
                    << id << " from «" << file << "» full=" << full << " names=" << names;
            }
            ++checked;
          }
      }
  EXPECT_GT(checked, 10000u);
}

// The phone list's own readers take what the one reader lists, and a refusers' file of the same
// lines keeps out all of them.
TEST(RecipientsInText, ThePhoneListAndTheRefusersFileReadOneFileAlike) {
  test::TempDir dir;
  const std::string text =
      "Клиенты на 12.05.2024\r\n"
      "8 900 111-22-33 2 раза\r\n"
      "https://wa.me/79001112244\r\n"
      "89001112255, 89001112266\r\n"
      "кв. 5 8 900 111 22 77\r\n"
      "111-22-33\r\n"
      "7,9E+10\r\n";
  const auto path = dir.write("список.txt", text);
  auto list = read_phone_list_txt(path, false);
  ASSERT_TRUE(list.ok()) << list.error().display();
  EXPECT_EQ(list->numbers, (Ids{"9001112233", "9001112244", "9001112255", "9001112266", "9001112277"}));
  EXPECT_EQ(list->unread, 1u);
  EXPECT_EQ(list->first_unread, "111-22-33");
  EXPECT_EQ(list->first_unread_at, 6u);
  EXPECT_EQ(list->exponents, 1u);
  EXPECT_EQ(list->first_exponent, "7,9E+10");
  EXPECT_EQ(list->first_exponent_at, 7u);
  // The same lines without the lost one, as refusers.
  auto refusers = load_exclusions_file(dir.write("отказы.txt", text.substr(0, text.rfind("7,9E+10"))), false);
  ASSERT_TRUE(refusers.ok()) << refusers.error().display();
  for (const std::string& number : list->numbers) EXPECT_TRUE(refusers->people.count(number)) << number;
}

TEST(RecipientsInText, ALongLineTakesLinearTime) {
  std::string line;
  for (int i = 0; i < 200000; ++i) line += "1 2, ";
  line += "9001112233";
  EXPECT_EQ(listed_recipients(line, false, false), Ids{"9001112233"});
  // One run of 100,000 groups: its digits all the same, no number.
  std::string run;
  for (int i = 0; i < 100000; ++i) run += "1 ";
  EXPECT_EQ(listed_recipients(run, false, false), Ids{});
}

}  // namespace
}  // namespace ostrel::core
