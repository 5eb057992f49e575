#include "core/text_charset.h"

#include <gtest/gtest.h>

namespace ostrel::core {
namespace {

TEST(TextCharset, CharsetOfContentType) {
  const std::pair<const char*, const char*> cases[] = {
      {"application/json; charset=windows-1251", "windows-1251"},
      {"text/plain;Charset=\"KOI8-R\"", "koi8-r"},
      {"text/html; q=1; charset = utf-8 ", "utf-8"},
      {"application/json", ""},
      {"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(charset_of_content_type(in), want) << in;
}

TEST(TextCharset, Decoding) {
  EXPECT_EQ(*decode_to_utf8("\xCF\xF0\xE8\xE2\xE5\xF2", "windows-1251"), "Привет");
  EXPECT_EQ(*decode_to_utf8("\xF0\xD2\xC9\xD7\xC5\xD4", "koi8-r"), "Привет");
  EXPECT_EQ(*decode_to_utf8("caf\xE9", "ISO-8859-1"), "café");
  EXPECT_EQ(*decode_to_utf8("Привет", ""), "Привет");
  EXPECT_EQ(*decode_to_utf8("a\xFF" "b", "utf-8"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(*decode_to_utf8("", "windows-1251"), "");
  EXPECT_FALSE(decode_to_utf8("x", "x-no-such-set").ok());
}

}  // namespace
}  // namespace ostrel::core
