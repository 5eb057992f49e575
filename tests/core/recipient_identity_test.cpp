/*
 * Tests that recipient_identity gives one key per person and that email_identity does the same for
 * addresses. Every spelling of a number, a Telegram name, link or plain text in a group must map
 * to one key, while each pair from a group of different people must differ. The modes vary per
 * group: normal or full-number, with user names on or off.
 */
#include "core/recipient_identity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel::core {
namespace {

// One group of entries and the modes they are read under. Every group here leaves user names on;
// only full_number_mode is set in some rows.
struct Spellings {
  std::vector<std::string> entries;
  bool full_number_mode = false;
  bool user_names = true;
};

std::string identity_of(const std::string& entry, const Spellings& s) {
  return recipient_identity(entry, s.full_number_mode, s.user_names);
}

TEST(RecipientIdentity, OnePersonInEverySpelling) {
  // In normal mode +7, 8, 7 and no prefix all reduce to the same ten digits. The full-mode groups
  // only pair spellings with the same leading digit, since that mode keeps it.
  const Spellings same[] = {
      {{"+7(900)111-22-33", "8 900 111 22 33", "89001112233", "+7 (900) 111-22-33", "9001112233", " 7-900-111-2233 "}},
      {{"79001112233", "+7 900 111 22 33"}, true},
      {{"89001112233", "8 (900) 111-22-33"}, true},
      {{"@Ivan_Petrov", "@ivan_petrov", "ivan_petrov", " IVAN_PETROV ", "https://t.me/Ivan_Petrov", "t.me/ivan_petrov",
        "@@ivan_petrov", "http://www.t.me/ivan_petrov/", "telegram.me/ivan_petrov?start=1"}},
      {{"t.me/+79001112233", "8 900 111 22 33"}},
      {{"без цифр", "  без цифр\t"}},
  };
  for (const Spellings& s : same) {
    const std::string first = identity_of(s.entries.front(), s);
    for (const std::string& entry : s.entries)
      EXPECT_EQ(identity_of(entry, s), first) << entry << " / " << s.entries[0];
  }
}

TEST(RecipientIdentity, TwoPeopleStayTwo) {
  const Spellings apart[] = {
      {{"+7 900 111-22-33", "+7 900 111-22-34"}},           // another digit
      {{"89001112233", "79001112233"}, true},               // full-number mode: 84… is another country
      {{"+7 900 111 22 33", "+44 900 111 22 33"}, true},    // another country code
      {{"@ivan_petrov", "@ivan_petrov2", "@ivan.petrov"}},  // another name
      {{"@ivan_petrov", "79001112233", "9001112233x"}},     // a name is no number
      {{"@12345", "12345"}, true},                          // not even when it has only digits
      {{"ivan12", "petr12"}, true},                         // a name's digits are no number
      {{"+7 900 111 22 33", "+7 900 111 22"}},              // a number and a text that is none
  };
  // Every pair within a group is checked, not only neighbouring entries.
  for (const Spellings& s : apart) {
    for (size_t i = 0; i < s.entries.size(); ++i)
      for (size_t j = i + 1; j < s.entries.size(); ++j)
        EXPECT_NE(identity_of(s.entries[i], s), identity_of(s.entries[j], s)) << s.entries[i] << " / " << s.entries[j];
  }
}

TEST(RecipientIdentity, WithoutUserNamesEveryEntryIsReadAsANumber) {
  // WhatsApp and Max take the digits of whatever is listed.
  EXPECT_EQ(recipient_identity("тел. +7 900 111-22-33", false, false), "9001112233");
  EXPECT_EQ(recipient_identity("tel +7 900 111-22-33", false, false), "9001112233");
  EXPECT_EQ(recipient_identity("tel +7 900 111-22-33", false, true), "@tel +7 900 111-22-33");
}

// Case folding covers the whole address, Cyrillic included. Surrounding blanks, a no-break space,
// a zero-width space and a line separator are dropped. е and ё stay different letters.
TEST(EmailIdentity, TheFullUnicodeCaseFold) {
  const std::vector<std::vector<std::string>> same = {
      {"Ольга@example.test", "ольга@example.test", "ОЛЬГА@EXAMPLE.TEST", " ольга@Example.test\u200B"},
      {"ЁЖ@example.com", "ёж@example.com"},
      {"Anna@Example.com", "anna@example.com", " \tANNA@EXAMPLE.COM\r\n", "\u00a0anna@example.com\u2028"},
  };
  for (const auto& group : same)
    for (const std::string& address : group) EXPECT_EQ(email_identity(address), email_identity(group[0])) << address;
  // Another mailbox: another letter, another domain.
  EXPECT_NE(email_identity("ольга@example.test"), email_identity("олга@example.test"));
  EXPECT_NE(email_identity("ольга@example.test"), email_identity("ольга@example.org"));
  EXPECT_NE(email_identity("еж@example.com"), email_identity("ёж@example.com"));
}

}  // namespace
}  // namespace ostrel::core
