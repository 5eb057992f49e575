/*
 * Checks the charset helpers: charset_of_content_type pulls the charset parameter out of a
 * Content-Type value, and decode_to_utf8 turns bytes in a named character set into UTF-8 or fails
 * with "unknown character set" followed by the name. One table serves both builds, and where the
 * Windows decoder answers differently a case carries a separate Windows result.
 */
#include "core/text_charset.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel::core {
namespace {

// The parameter is found among the others, stripped of quotes and spaces around "=", and
// lowercased. Without a charset parameter the result is empty.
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

// One table for both systems (ICU here, the Windows code pages there). `windows` holds the
// Windows answer where the two differ.
struct DecodeCase {
  const char* what;
  std::string bytes;
  const char* charset;
  const char* want;  // nullptr: fails
  // Only the few cases where the two systems disagree fill this in. All other cases expect the
  // same answer on both.
  const char* windows = nullptr;
};

// Bytes a set cannot map, truncated UTF-8 or UTF-16, lone surrogates and high bytes in us-ascii
// all become U+FFFD (EF BF BD) and do not fail. An empty charset means UTF-8, and UTF-16 without a
// byte-order mark is read big-endian.
TEST(TextCharset, DecodingTable) {
  const DecodeCase cases[] = {
      {"windows-1251 Cyrillic with Ё/ё", "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xEB\xEA\xE0 \xB8", "windows-1251",
       "Привет, Ёлка ё"},
      {"cp1251 alias, upper case name", "\xCF\xF0\xE8", "CP1251", "При"},
      {"windows-1251 0x98, no letter: a C1 control on both", "a\x98z", "windows-1251", "a\xC2\x98z"},
      {"koi8-r", "\xF0\xD2\xC9\xD7\xC5\xD4 \xB3\xA3", "koi8-r", "Привет Ёё"},
      {"koi8-u Ukrainian letters", "\xA4\xB4\xA6\xB6\xAD\xBD", "koi8-u", "єЄіІґҐ"},
      {"koi8-u box drawing or ў", "\xAE\xBE", "koi8-u", "╝╬", "ўЎ"},
      {"iso-8859-5", "\xBF\xE0\xD8\xA1\xF1", "iso-8859-5", "ПриЁё"},
      {"cp866", "\x8F\xE0\xA8\xF0\xF1", "cp866", "ПриЁё"},
      {"ibm866", "\x8F", "ibm866", "П"},
      {"iso-8859-1 Latin", "caf\xE9 \xFC", "ISO-8859-1", "café ü"},
      {"latin1 alias", "\xE9", "latin1", "é"},
      {"windows-1252 euro and quotes", "\x80 \x93x\x94", "windows-1252", "€ “x”"},
      {"windows-1253 Greek", "\xC1\xE8\xDE\xED\xE1 \xF2", "windows-1253", "Αθήνα ς"},
      {"windows-1253 undefined byte", "\xD2\xFF", "windows-1253", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"windows-1253 0xAA (a rare letter)", "\xAA", "windows-1253", "ª", "\xEF\xBF\xBD"},
      {"iso-8859-15 euro", "\xA4", "iso-8859-15", "€"},
      {"utf-8 with invalid bytes",
       "a\xFF"
       "b\xD0",
       "utf-8",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
      {"no charset: utf-8", "Привет", "", "Привет"},
      {"utf-16 with a little-endian mark", std::string("\xFF\xFE\x1F\x04\x40\x04", 6), "utf-16", "Пр"},
      {"utf-16 without a mark: big-endian", std::string("\x04\x1F\x00!", 4), "UTF-16", "П!"},
      {"utf-16le, emoji and a lone surrogate", std::string("\x3C\xD8\x89\xDF\x00\xDCz\x00", 8), "utf-16le",
       "🎉\xEF\xBF\xBDz"},
      {"utf-16be odd last byte",
       std::string("\x00"
                   "a\x00",
                   3),
       "utf-16be", "a\xEF\xBF\xBD"},
      {"us-ascii high byte", "a\xE9", "us-ascii", "a\xEF\xBF\xBD"},
      {"empty text", "", "windows-1251", ""},
      {"unknown charset", "x", "x-no-such-set", nullptr},
      {"a set neither system is asked for", "x", "gb18030", nullptr},
  };
#ifdef _WIN32
  const bool windows = true;
#else
  const bool windows = false;
#endif
  // A failure case must fail with exactly the charset name as given. A success case must decode.
  for (const DecodeCase& c : cases) {
    const auto got = decode_to_utf8(c.bytes, c.charset);
    if (!c.want) {
      ASSERT_FALSE(got.ok()) << c.what;
      EXPECT_EQ(got.error().display(), std::string("unknown character set ") + c.charset) << c.what;
      continue;
    }
    ASSERT_TRUE(got.ok()) << c.what << ": " << got.error().display();
    // The Windows answer replaces the shared one only on a Windows build and only when the case
    // provides one.
    EXPECT_EQ(*got, windows && c.windows ? c.windows : c.want) << c.what;
  }
}

}  // namespace
}  // namespace ostrel::core
