// The phone and address lists of the state: repeats, trimming, removals, the column names of
// the addresses, and each status list keeping its list's length whatever is done.
#include <gtest/gtest.h>

#include <functional>

#include "support/app/app_fakes.h"
#include "support/app/app_test.h"
#include "support/files/temp_dir.h"

namespace ostrel::gui::app {
namespace {

using core::EmailRecipient;
using R = RecipientStatus;
using Texts = std::vector<std::string>;

// Collects only the address of each recipient, in list order, so a check can compare addresses
// without the column values each recipient carries.
std::vector<std::string> addresses(const OstrelApp& app) {
  std::vector<std::string> out;
  for (core::EmailRecipientView r : app.emails) out.emplace_back(r.email);
  return out;
}

using RecipientLists = test::AppTest;

// The steps build on one another: each step's expected list is the whole phone list after that
// step, not what the step alone adds.
TEST_F(RecipientLists, AddPhone) {
  struct Case {
    const char* typed;
    Texts phones;
  };
  // Applied one after the other.
  const Case steps[] = {
      {"  +7 912 345-67-89 \t", {"+7 912 345-67-89"}},
      {"+7 912 345-67-89", {"+7 912 345-67-89"}},              // the same text again
      {"\u00a0+7 912 345-67-89\u3000", {"+7 912 345-67-89"}},  // the same after trimming
      // The same person in other spellings: the first spelling stays.
      {"+79123456789", {"+7 912 345-67-89"}},
      {"8 (912) 345 67 89", {"+7 912 345-67-89"}},
      {"9123456789", {"+7 912 345-67-89"}},
      {"", {"+7 912 345-67-89"}},
      {" \t ", {"+7 912 345-67-89"}},
      {"9250001122", {"+7 912 345-67-89", "9250001122"}},
      {"9250001123", {"+7 912 345-67-89", "9250001122", "9250001123"}},  // another digit, another person
      {"@Ivan_Petrov", {"+7 912 345-67-89", "9250001122", "9250001123", "@Ivan_Petrov"}},
      {"ivan_petrov", {"+7 912 345-67-89", "9250001122", "9250001123", "@Ivan_Petrov"}},
      {"https://t.me/IVAN_PETROV", {"+7 912 345-67-89", "9250001122", "9250001123", "@Ivan_Petrov"}},
      {"@ivan_petrov2", {"+7 912 345-67-89", "9250001122", "9250001123", "@Ivan_Petrov", "@ivan_petrov2"}},
  };
  // Nonzero progress values are set so the checks after the loop can show that adding a phone
  // leaves the messenger progress as it was.
  app_->progress_current = 3;
  app_->progress_total = 7;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.typed);
    // The length before the call is used to build the expected status list, since only a step that
    // grows the list may add a status.
    const size_t before = app_->phones.size();
    app_->add_phone(s.typed);
    EXPECT_EQ(app_->phones, s.phones);
    // Earlier statuses stay; a newcomer is pending.
    std::vector<R> want(before, R::Sent);
    if (app_->phones.size() > before) want.push_back(R::Pending);
    EXPECT_EQ(app_->phone_status, want);
    // Marking every current entry Sent before the next step is what lets that step tell kept
    // statuses from new Pending ones.
    app_->phone_status.assign(app_->phones.size(), R::Sent);
  }
  EXPECT_EQ(app_->progress_current, 3u);
  EXPECT_EQ(app_->progress_total, 7u);
}

// add_email is checked both for its result and for the list: a repeat returns true but adds
// nothing, while invalid or blank text returns false.
TEST_F(RecipientLists, AddEmail) {
  struct Case {
    const char* typed;
    bool valid;
    Texts listed;
  };
  const Case steps[] = {
      {"  anna@example.com\t", true, {"anna@example.com"}},
      {"ANNA@Example.COM", true, {"anna@example.com"}},  // a repeat ignoring ASCII case: true, nothing added
      {"anna@example.com", true, {"anna@example.com"}},
      {"not an address", false, {"anna@example.com"}},
      {"boris@", false, {"anna@example.com"}},
      {"", false, {"anna@example.com"}},
      {" \u00a0 ", false, {"anna@example.com"}},
      // Invisible characters pasted with an address do not make another recipient.
      {"\u200Banna@exam\u00ADple.com\u200E", true, {"anna@example.com"}},
      {"\uFEFF\u2060", false, {"anna@example.com"}},
      {"Boris@Example.com", true, {"anna@example.com", "Boris@Example.com"}},  // stored as typed
      {"ёж@example.com", true, {"anna@example.com", "Boris@Example.com", "ёж@example.com"}},
      // Every letter case is folded, as an import folds it.
      {"ЁЖ@example.com", true, {"anna@example.com", "Boris@Example.com", "ёж@example.com"}},
      {"еж@example.com", true, {"anna@example.com", "Boris@Example.com", "ёж@example.com", "еж@example.com"}},
  };
  // Nonzero email progress is set so the final checks can show that add_email never touches it.
  app_->email_progress_done = 1;
  app_->email_progress_total = 4;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.typed);
    const size_t before = app_->emails.size();
    EXPECT_EQ(app_->add_email(s.typed), s.valid);
    EXPECT_EQ(addresses(*app_), s.listed);
    std::vector<R> want(before, R::Sent);
    if (app_->emails.size() > before) want.push_back(R::Pending);
    EXPECT_EQ(app_->email_status, want);
    // As with phones, all statuses are set to Sent so the next step can tell a kept status from a
    // new Pending one.
    app_->email_status.assign(app_->emails.size(), R::Sent);
  }
  // Addresses entered by hand carry no column values, whichever step added them.
  for (core::EmailRecipientView r : app_->emails) EXPECT_TRUE(r.fields.empty());
  EXPECT_EQ(app_->email_progress_done, 1u);
  EXPECT_EQ(app_->email_progress_total, 4u);
}

// Each case starts from a one-entry list whose status is Sent, so an all-Pending status list as
// long as the kept list shows set_phones replaced the old entry rather than appending to it.
TEST_F(RecipientLists, SetPhones) {
  struct Case {
    const char* name;
    Texts given;
    Texts kept;
  };
  const Case cases[] = {
      {"exact repeats dropped, first kept, order kept", {"3", "1", "3", "2", "1"}, {"3", "1", "2"}},
      {"spellings of one person dropped, the first kept as given",
       {"+7(900)111-22-33", " 8 900 111 22 33", "89001112233", "@Ivan", "ivan", "t.me/ivan"},
       {"+7(900)111-22-33", "@Ivan"}},
      {"two people stay two",
       {"9001112233", "9001112234", "+44 900 111 22 33", "@ivan", "@ivan2"},
       {"9001112233", "9001112234", "+44 900 111 22 33", "@ivan", "@ivan2"}},
      {"empty", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The old entry is never among the given phones, so it must be absent from every result,
    // including the empty one.
    app_->phones = {"старый"};
    app_->phone_status = {R::Sent};
    app_->progress_current = 4;
    app_->progress_total = 9;
    app_->set_phones(c.given);
    EXPECT_EQ(app_->phones, c.kept);
    EXPECT_EQ(app_->phone_status, std::vector<R>(c.kept.size(), R::Pending));
    // Unlike set_emails below, set_phones leaves the messenger progress as it was.
    EXPECT_EQ(app_->progress_current, 4u);
    EXPECT_EQ(app_->progress_total, 9u);
  }
}

// With vip_full_number_mode on, two numbers are the same person only when all their digits match.
// "+7 900 111-22-33" has the digits of the second entry and "8 (900) 111 22 33" those of the
// first, so both are dropped.
TEST_F(RecipientLists, InFullNumberModeEveryDigitCounts) {
  app_->config.vip_full_number_mode = true;
  app_->set_phones({"89001112233", "79001112233", "+7 900 111-22-33", "8 (900) 111 22 33"});
  EXPECT_EQ(app_->phones, (Texts{"89001112233", "79001112233"}));
  // "+8 900 111 22 33" gives the digits 89001112233, the first entry's, and is dropped. "900 111
  // 22 33" gives ten digits that match neither entry, so it is added.
  app_->add_phone("+8 900 111 22 33");
  app_->add_phone("900 111 22 33");
  EXPECT_EQ(app_->phones, (Texts{"89001112233", "79001112233", "900 111 22 33"}));
}

TEST_F(RecipientLists, SetEmailsKeepsTheFirstOfCaseVariantsWithItsColumns) {
  app_->email_progress_done = 3;
  app_->email_progress_total = 5;
  app_->set_emails({EmailRecipient{"Anna@Example.com", {{"имя", "Анна"}}}, EmailRecipient{"boris@example.com", {}},
                    EmailRecipient{"anna@example.com", {{"имя", "Другая"}, {"город", "Омск"}}},
                    EmailRecipient{"ЁЖ@example.com", {{"имя", "Ёж"}}}, EmailRecipient{"ёж@example.com", {}}});
  EXPECT_EQ(app_->emails, (core::EmailRecipients{EmailRecipient{"Anna@Example.com", {{"имя", "Анна"}}},
                                                 EmailRecipient{"boris@example.com", {}},
                                                 EmailRecipient{"ЁЖ@example.com", {{"имя", "Ёж"}}}}));
  // Three distinct addresses remain, and set_emails gives each a Pending status.
  EXPECT_EQ(app_->email_status, std::vector<R>(3, R::Pending));
  // set_emails zeroes the email progress, which set_phones does not do for the messenger progress.
  EXPECT_EQ(app_->email_progress_done, 0u);
  EXPECT_EQ(app_->email_progress_total, 0u);

  // An empty input leaves both the address list and its status list empty.
  app_->set_emails({});
  EXPECT_TRUE(app_->emails.empty());
  EXPECT_TRUE(app_->email_status.empty());
}

TEST_F(RecipientLists, ClearingAList) {
  app_->set_phones({"1", "2"});
  app_->set_emails({EmailRecipient::plain("a@example.com")});
  app_->progress_current = 1;
  app_->progress_total = 2;
  app_->email_progress_done = 1;
  app_->email_progress_total = 1;

  // clear_phones empties the phones and their statuses but leaves the address list, as the size
  // check below confirms.
  app_->clear_phones();
  EXPECT_TRUE(app_->phones.empty());
  EXPECT_TRUE(app_->phone_status.empty());
  // The clearing button resets the messenger progress itself.
  EXPECT_EQ(app_->progress_current, 1u);
  EXPECT_EQ(app_->progress_total, 2u);
  EXPECT_EQ(app_->emails.size(), 1u);

  // clear_emails, unlike clear_phones, also zeroes its own progress counters.
  app_->clear_emails();
  EXPECT_TRUE(app_->emails.empty());
  EXPECT_TRUE(app_->email_status.empty());
  EXPECT_EQ(app_->email_progress_done, 0u);
  EXPECT_EQ(app_->email_progress_total, 0u);
  EXPECT_TRUE(app_->phones.empty());
}

// The phone and status lists are given different lengths on purpose. The index is checked against
// each list separately, so an index valid in only one list removes only from that list. An index
// past the end, even the largest size_t, changes nothing.
TEST_F(RecipientLists, RemovePhoneTestsEachListOnItsOwn) {
  struct Case {
    const char* name;
    Texts phones;
    std::vector<R> statuses;
    size_t index;
    Texts phones_after;
    std::vector<R> statuses_after;
  };
  // Example: in "inside the phones only", index 2 removes "3" from the phones, while the one-entry
  // status list, where index 2 is out of range, stays as it was.
  const Case cases[] = {
      {"the middle one", {"1", "2", "3"}, {R::Sent, R::Failed, R::Pending}, 1, {"1", "3"}, {R::Sent, R::Pending}},
      {"the last one", {"1", "2"}, {R::Sent, R::Failed}, 1, {"1"}, {R::Sent}},
      {"past the end", {"1", "2"}, {R::Sent, R::Failed}, 2, {"1", "2"}, {R::Sent, R::Failed}},
      {"far past the end", {"1"}, {R::Sent}, static_cast<size_t>(-1), {"1"}, {R::Sent}},
      {"an empty list", {}, {}, 0, {}, {}},
      {"inside the phones only", {"1", "2", "3"}, {R::Sent}, 2, {"1", "2"}, {R::Sent}},
      {"inside the statuses only", {"1"}, {R::Sent, R::Failed}, 1, {"1"}, {R::Sent}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app_->phones = c.phones;
    app_->phone_status = c.statuses;
    app_->remove_phone(c.index);
    EXPECT_EQ(app_->phones, c.phones_after);
    EXPECT_EQ(app_->phone_status, c.statuses_after);
  }
}

// The status list is overwritten after set_emails so that each removal shows which status goes
// with which address.
TEST_F(RecipientLists, RemoveEmail) {
  app_->set_emails({EmailRecipient{"a@example.com", {{"имя", "А"}}}, EmailRecipient::plain("b@example.com"),
                    EmailRecipient::plain("c@example.com")});
  app_->email_status = {R::Sent, R::Failed, R::Pending};
  // Index 3 is one past the end of a three-entry list and changes nothing.
  app_->remove_email(3);
  EXPECT_EQ(addresses(*app_), (Texts{"a@example.com", "b@example.com", "c@example.com"}));
  app_->remove_email(1);
  EXPECT_EQ(addresses(*app_), (Texts{"a@example.com", "c@example.com"}));
  EXPECT_EQ(app_->email_status, (std::vector<R>{R::Sent, R::Pending}));
  app_->remove_email(0);
  // The remaining entry is compared whole, columns included, not just by its address.
  EXPECT_EQ(app_->emails, core::EmailRecipients{EmailRecipient::plain("c@example.com")});
  EXPECT_EQ(app_->email_status, std::vector<R>{R::Pending});
  app_->remove_email(0);
  EXPECT_TRUE(app_->emails.empty());
  EXPECT_TRUE(app_->email_status.empty());
  // Removing from an empty list is harmless.
  app_->remove_email(0);
  EXPECT_TRUE(app_->emails.empty());
}

// email_field_keys returns each column name found on any recipient exactly once, sorted by raw
// UTF-8 bytes.
TEST_F(RecipientLists, EmailFieldKeys) {
  struct Case {
    const char* name;
    core::EmailRecipients list;
    Texts keys;
  };
  // Example for the second case: "Z" starts with 0x5A and "col2" with 0x63. The Cyrillic names all
  // start with 0xD0, followed by 0x81 for "Ё", 0xB0 for "а" and 0xB8 for "и". That gives Z, col2,
  // Ёлка, а, имя.
  const Case cases[] = {
      {"each name once, in byte order",
       {EmailRecipient{"a@example.com", {{"Имя", "Анна"}, {"Город", "Омск"}}},
        EmailRecipient{"b@example.com", {{"Имя", "Борис"}, {"Компания", "Ромашка"}}}},
       {"Город", "Имя", "Компания"}},
      {"bytes, not letters: capitals, then small letters, then Cyrillic",
       {EmailRecipient{"a@example.com", {{"имя", "1"}, {"col2", "2"}}},
        EmailRecipient{"b@example.com", {{"Z", "3"}, {"Ёлка", "4"}, {"а", "5"}}}},
       {"Z", "col2", "Ёлка", "а", "имя"}},
      {"recipients without columns", {EmailRecipient::plain("a@example.com")}, {}},
      {"no recipients", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // set_emails replaces the previous case's list, so each case's names come only from its own
    // recipients.
    app_->set_emails(c.list);
    EXPECT_EQ(app_->email_field_keys(), c.keys);
  }
}

// Every operation, in any order, leaves each status list as long as its list.
TEST_F(RecipientLists, StatusListsKeepTheirListsLength) {
  using Op = std::function<void(OstrelApp&)>;
  // The operations are looked up by name, so each case below reads as a sequence of named steps.
  // Unknown names would make ops.at throw.
  const std::map<std::string, Op> ops = {
      {"add phone 1", [](OstrelApp& a) { a.add_phone("1"); }},
      {"add phone 2", [](OstrelApp& a) { a.add_phone(" 2 "); }},
      {"add blank phone", [](OstrelApp& a) { a.add_phone("  "); }},
      {"set phones",
       [](OstrelApp& a) {
         // "5" is repeated, so this step leaves three phones.
         a.set_phones({"5", "5", "6", "7"});
       }},
      {"set no phones", [](OstrelApp& a) { a.set_phones({}); }},
      {"remove phone 0", [](OstrelApp& a) { a.remove_phone(0); }},
      {"remove phone 9", [](OstrelApp& a) { a.remove_phone(9); }},
      {"clear phones", [](OstrelApp& a) { a.clear_phones(); }},
      {"add email a", [](OstrelApp& a) { (void)a.add_email("a@example.com"); }},
      {"add email A", [](OstrelApp& a) { (void)a.add_email("A@EXAMPLE.COM"); }},
      {"add bad email", [](OstrelApp& a) { (void)a.add_email("a@b"); }},
      {"set emails",
       [](OstrelApp& a) {
         // "x" and "X" fold into one address, so this step leaves two.
         a.set_emails({EmailRecipient::plain("x@example.com"), EmailRecipient::plain("X@example.com"),
                       EmailRecipient::plain("y@example.com")});
       }},
      {"remove email 1", [](OstrelApp& a) { a.remove_email(1); }},
      {"remove email 9", [](OstrelApp& a) { a.remove_email(9); }},
      {"clear emails", [](OstrelApp& a) { a.clear_emails(); }},
  };
  struct Case {
    std::vector<const char*> steps;
    size_t phones, emails;
  };
  // Example: the second case sets 5, 6 and 7, adds 1 (four phones), removes index 0 twice (two
  // left), sets an empty list, then adds " 2 ", which ends with one phone.
  const Case cases[] = {
      {{"add phone 1", "add phone 1", "add phone 2", "add blank phone", "remove phone 9", "remove phone 0"}, 1, 0},
      {{"set phones", "add phone 1", "remove phone 0", "remove phone 0", "set no phones", "add phone 2"}, 1, 0},
      {{"add phone 1", "clear phones", "remove phone 0", "add phone 1"}, 1, 0},
      {{"add email a", "add email A", "add bad email", "remove email 9", "set emails", "add email a"}, 0, 3},
      {{"set emails", "remove email 1", "remove email 1", "remove email 1", "add email A"}, 0, 2},
      {{"add email a", "clear emails", "remove email 1", "add email A", "set phones", "remove email 9"}, 3, 1},
  };
  for (const auto& c : cases) {
    std::string trace;
    // Both lists are cleared so that each case starts from empty lists whatever the previous case
    // left.
    app_->clear_phones();
    app_->clear_emails();
    for (const char* step : c.steps) {
      // The trace grows with each step, so a failure names every step up to the one that broke the
      // lengths.
      trace += std::string(trace.empty() ? "" : ", ") + step;
      SCOPED_TRACE(trace);
      ops.at(step)(*app_);
      // An ASSERT here ends the whole test at the first step whose status list length differs from
      // its list's length.
      ASSERT_EQ(app_->phone_status.size(), app_->phones.size());
      ASSERT_EQ(app_->email_status.size(), app_->emails.size());
    }
    EXPECT_EQ(app_->phones.size(), c.phones) << trace;
    EXPECT_EQ(app_->emails.size(), c.emails) << trace;
  }
}

}  // namespace
}  // namespace ostrel::gui::app
