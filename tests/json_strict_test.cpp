/*
 * Tests parse_json_strict, which refuses anything beyond plain JSON, and dump_json_pretty, which
 * writes two-space-indented text with non-ASCII kept as is.
 */
#include "json_strict.h"

#include <gtest/gtest.h>

namespace ostrel::core {
namespace {

TEST(JsonStrict, RefusesWhatIsNotPlainJson) {
  struct Case {
    const char* name;
    std::string text;
    bool accepted;
  };
  // A key repeated within one object is refused at any depth, while the same key in sibling
  // objects is fine; a leading UTF-8 BOM is accepted, and empty text is refused.
  const Case cases[] = {
      {"object", R"({"a": 1, "b": [1, {"a": 2}]})", true},
      {"same key in different objects", R"([{"a": 1}, {"a": 2}])", true},
      {"repeated key", R"({"a": 1, "a": 2})", false},
      {"repeated key inside", R"({"x": {"k": 1, "k": 1}})", false},
      {"not json", "{a: 1}", false},
      {"invalid UTF-8", "[\"\xff\"]", false},
      {"empty", "", false},
      {"BOM", "\xEF\xBB\xBF[]", true},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_json_strict(c.text).has_value(), c.accepted) << c.name;
}

TEST(JsonStrict, KeepsKeysInFileOrder) {
  // The parsed document keeps keys in file order, so "z" comes first.
  const auto doc = parse_json_strict(R"({"z": 1, "a": 2})");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->begin().key(), "z");
}

TEST(JsonStrict, PrettyTextIndentsByTwoAndKeepsCyrillic) {
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["путь"] = "Отчёт.xlsx";
  doc["n"] = 3;
  EXPECT_EQ(dump_json_pretty(doc), "{\n  \"путь\": \"Отчёт.xlsx\",\n  \"n\": 3\n}");
  // A byte that is not valid UTF-8 is written as U+FFFD (EF BF BD) instead of making the dump
  // fail.
  doc["bad"] = std::string("a\xff");
  EXPECT_NE(dump_json_pretty(doc).find("a\xEF\xBF\xBD"), std::string::npos);
}

}  // namespace
}  // namespace ostrel::core
