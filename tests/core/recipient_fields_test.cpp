#include "core/recipient_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ostrel::core {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs pairs_of(const RecipientFields& fields) {
  Pairs out;
  for (const auto& [name, value] : fields) out.emplace_back(name, value);
  return out;
}

// The fields hold what a map of names to values would: in byte order of the names, the last
// of equal names kept, long texts and empty ones whole.
TEST(RecipientFields, HoldWhatAMapWould) {
  const std::string long_value(70000, 'x');  // lengths that take more than one byte
  struct Case {
    const char* what;
    std::vector<RecipientFields::Entry> given;
    Pairs expected;
  };
  const Case cases[] = {
      {"none", {}, {}},
      {"sorted by name",
       {{"имя", "Анна"}, {"col2", "2"}, {"город", "Омск"}},
       {{"col2", "2"}, {"город", "Омск"}, {"имя", "Анна"}}},
      {"the last of equal names",
       {{"имя", "Анна"}, {"город", "Омск"}, {"имя", "Другая"}},
       {{"город", "Омск"}, {"имя", "Другая"}}},
      {"long and empty texts",
       {{"a", long_value}, {"", ""}, {std::string_view(long_value).substr(0, 200), "b"}},
       {{"", ""}, {"a", long_value}, {long_value.substr(0, 200), "b"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<RecipientFields::Entry> entries = c.given;
    const RecipientFields fields = RecipientFields::from_entries(entries);
    EXPECT_EQ(pairs_of(fields), c.expected);
    EXPECT_EQ(fields.size(), c.expected.size());
    EXPECT_EQ(fields.empty(), c.expected.empty());
    for (const auto& [name, value] : c.expected) EXPECT_EQ(fields.find(name), std::optional<std::string_view>(value));
    EXPECT_EQ(fields.find("нет"), std::nullopt);
    EXPECT_EQ(fields.value("нет"), "");

    const RecipientFields copy = fields;
    EXPECT_EQ(copy, fields);
    EXPECT_EQ(pairs_of(copy), c.expected);
  }
}

TEST(RecipientFields, SetAddsOrReplacesAndEqualityIsByContent) {
  RecipientFields fields = {{"имя", "Анна"}};
  fields.set("город", "Омск");
  fields.set("имя", "Аня");
  EXPECT_EQ(pairs_of(fields), (Pairs{{"город", "Омск"}, {"имя", "Аня"}}));
  EXPECT_EQ(fields, (RecipientFields{{"имя", "Аня"}, {"город", "Омск"}}));
  EXPECT_FALSE(fields == (RecipientFields{{"имя", "Аня"}}));
  EXPECT_FALSE(fields == RecipientFields{});
  // A value taken from the fields themselves.
  fields.set("копия", *fields.find("город"));
  EXPECT_EQ(fields.value("копия"), "Омск");
}

}  // namespace
}  // namespace ostrel::core
