/*
 * Checks base64 encoding against fixed vectors, binary bytes included, and that decoding gives no
 * value for any input that is not exact padded base64. Then checks that TOML basic strings escape
 * quotes, backslashes and control characters, and turn invalid bytes into a replacement sequence.
 */
#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/toml_text.h"

namespace ostrel::core {
namespace {

TEST(Base64, KnownVectorsAndStrictDecoding) {
  struct Case {
    std::string plain, encoded;
  };
  const Case cases[] = {{"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
                        {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\0\xff\xfe", 3), "AP/+"}};
  for (const auto& c : cases) {
    EXPECT_EQ(base64_encode(c.plain), c.encoded);
    EXPECT_EQ(base64_decode(c.encoded), c.plain) << c.encoded;
  }
  // All of these are refused: missing or surplus padding, and set pad bits (Zh== differs from Zg==
  // only in bits a single byte leaves unused). So are data after padding, spaces, a newline and
  // characters outside the alphabet.
  for (const char* bad : {"Zg", "Zg=", "Z===", "Zh==", "Zm9=", "Zg==Zg==", "Zm 9v", "Zm9v\n", "Zm-v", "====="}) {
    EXPECT_FALSE(base64_decode(bad).has_value()) << bad;
  }
}

TEST(TomlText, BasicStringEscapesWhatTomlRequires) {
  struct Case {
    std::string text, toml;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"plain text", "\"plain text\""},
      {"Привет 🎉 '", "\"Привет 🎉 '\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
      {std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001F\\u007F\""},
      {"\xC2\x85\xC2\x9F\xC2\xA0", "\"\\u0085\\u009F\xC2\xA0\""},
      {"bad \xFF byte", "\"bad \xEF\xBF\xBD byte\""},
  };
  for (const auto& c : cases) EXPECT_EQ(toml_basic_string(c.text), c.toml);
}

}  // namespace
}  // namespace ostrel::core
