#include "core/email_recipients.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/unicode_text.h"

namespace ostrel::core {
namespace {

using Model = std::vector<EmailRecipient>;

// Each recipient of the list, with its fields, against a plain vector of copies.
void expect_holds(const EmailRecipients& list, const Model& model, const char* after) {
  SCOPED_TRACE(after);
  ASSERT_EQ(list.size(), model.size());
  for (size_t i = 0; i < model.size(); ++i) {
    ASSERT_EQ(list.email(i), model[i].email) << "recipient " << i;
    ASSERT_EQ(list.fields(i), model[i].fields) << "recipient " << i;
    ASSERT_EQ(list[i].copy(), model[i]) << "recipient " << i;
  }
  size_t walked = 0;
  for (EmailRecipientView r : list) {
    ASSERT_EQ(r.email, model[walked].email);
    ++walked;
  }
  EXPECT_EQ(walked, model.size());
}

// The first of each address without letter case, as a map of lower cases would keep them.
Model without_repeats(const Model& model) {
  Model kept;
  std::vector<std::string> seen;
  for (const EmailRecipient& r : model) {
    const std::string lower = to_lower_unicode(r.email);
    if (std::find(seen.begin(), seen.end(), lower) != seen.end()) continue;
    seen.push_back(lower);
    kept.push_back(r);
  }
  return kept;
}

// Adding, removing and dropping repeats, in numbers that make the list gather its addresses
// into a new block more than once: every recipient keeps its address and its own fields.
TEST(EmailRecipients, KeepEachAddressWithItsFieldsThroughChanges) {
  std::mt19937 random(7);  // its sequence is fixed by the standard
  EmailRecipients list;
  Model model;
  const auto add = [&](size_t i) {
    const std::string email = fmt::format("{}{}@example.ru", random() % 2 ? "Client" : "client", i % 3000);
    RecipientFields fields;
    // Only some have columns, and none of the first ones: the fields start late.
    if (i > 500 && random() % 3 == 0) fields.set("имя", fmt::format("Имя {}", i));
    list.push_back(email, fields);
    model.push_back({email, fields});
  };
  for (size_t i = 0; i < 8000; ++i) add(i);
  expect_holds(list, model, "adding");

  // Most of them removed, from the front, the back and between: the block holds mostly
  // removed addresses and is made again.
  for (size_t n = 0; n < 6000; ++n) {
    const size_t at = random() % 4 == 0 ? 0 : random() % model.size();
    list.erase(at);
    model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
  }
  list.erase(model.size());  // past the end: nothing
  expect_holds(list, model, "removing");

  for (size_t i = 8000; i < 9000; ++i) add(i);
  const size_t before = list.size();
  const size_t dropped = list.drop_repeats();
  model = without_repeats(model);
  EXPECT_EQ(dropped, before - model.size());
  EXPECT_GT(dropped, 0u);
  expect_holds(list, model, "dropping repeats");

  const EmailRecipients copy = list;
  EXPECT_EQ(copy, list);
  list.clear();
  EXPECT_TRUE(list.empty());
  expect_holds(copy, model, "the copy, after the list was cleared");
}

// Addresses named by their number among texts handed over later, mixed with addresses of the
// list's own, keep list order; a block mostly of other texts is let go for the addresses alone.
TEST(EmailRecipients, AdoptedTextsAreTheAddressesTheyNumber) {
  for (const size_t other_texts : {size_t{0}, size_t{5000}}) {
    SCOPED_TRACE(fmt::format("{} other texts", other_texts));
    TextStore texts;
    texts.add("E-mail");                                                       // the header
    for (size_t i = 0; i < other_texts; ++i) texts.add(std::string(40, 'x'));  // another column's long notes
    const uint32_t anna = texts.add("anna@example.ru");
    const uint32_t boris = texts.add("boris@example.ru");

    EmailRecipients list;
    list.push_back_adopted(boris, {{"имя", "Борис"}});
    list.push_back("oleg@example.ru");
    list.push_back_adopted(anna);
    list.push_back_adopted(boris);              // a repeat, by the same number
    list.push_back_adopted(uint32_t{1} << 30);  // a number past the texts
    EXPECT_EQ(list.email(0), "");               // no texts yet
    list.adopt_texts(std::move(texts));

    expect_holds(list,
                 {{"boris@example.ru", {{"имя", "Борис"}}},
                  {"oleg@example.ru", {}},
                  {"anna@example.ru", {}},
                  {"boris@example.ru", {}},
                  {"", {}}},
                 "adopting");
    EXPECT_EQ(list.drop_repeats(), 1u);
    list.push_back("new@example.ru");
    list.erase(0);
    expect_holds(list, {{"oleg@example.ru", {}}, {"anna@example.ru", {}}, {"", {}}, {"new@example.ru", {}}},
                 "changing after adopting");
  }
}

}  // namespace
}  // namespace ostrel::core
