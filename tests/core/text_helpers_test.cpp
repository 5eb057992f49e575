/*
 * Exercises the text helpers: strict UTF-8 validation and lossy repair, and code-point decoding.
 * It covers trimming by the Unicode White_Space property, and case mapping whose rare answers
 * differ between ICU and Windows. It checks a format-character test against ICU's general
 * category. It also covers local time formatting with a milliseconds field, bounded random draws
 * through a scripted source, and UTF-8 path conversion.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "core/fs_path.h"
#include "core/time_format.h"
#include "core/unicode_text.h"
#include "core/utf8.h"
#include "support/runs/scripted_random.h"

#if !defined(_WIN32)
#include <unicode/uchar.h>
#endif

namespace ostrel::core {
namespace {

TEST(Utf8, Validation) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"abc", true},
      {"Привет 🎉", true},
      {"\xC0\xAF", false},          // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xE2\x82", false},          // truncated
      {"\xFF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

TEST(Utf8, LossyDecodeAndRoundTrip) {
  // Each bad spot yields exactly one replacement sequence: the lone 0xFF byte, and the two-byte
  // start of a three-byte sequence cut short by 'x'. The 'x' itself is kept.
  EXPECT_EQ(to_utf8_lossy("a\xFF"
                          "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(to_utf8_lossy("\xE2\x82"
                          "x"),
            "\xEF\xBF\xBD"
            "x");
  const std::string s = "Ёж 🎉";
  EXPECT_EQ(encode_utf8(decode_utf8(s)), s);
  // Counts are in code points, not bytes: the nine bytes of this string decode to four (two
  // letters, a space, one emoji).
  EXPECT_EQ(decode_utf8(s).size(), 4u);
  EXPECT_EQ(utf8_length(s), 4u);
}

TEST(UnicodeText, TrimByWhiteSpaceProperty) {
  // U+00A0 no-break space, U+3000 ideographic space, U+2028 line separator are White_Space;
  // U+200B zero width space is not.
  EXPECT_EQ(trim_unicode("\xC2\xA0\t Имя \xE3\x80\x80\xE2\x80\xA8"), "Имя");
  // A zero width space is not White_Space, so it stays at the front and nothing is trimmed.
  EXPECT_EQ(trim_unicode("\xE2\x80\x8B"
                         "a"),
            "\xE2\x80\x8B"
            "a");
  EXPECT_EQ(trim_unicode("   "), "");
  EXPECT_EQ(trim_unicode_start("  a  "), "a  ");
  EXPECT_EQ(trim_unicode_end("  a  "), "  a");
  EXPECT_TRUE(is_blank_unicode(" \xC2\xA0"));
}

// One table for both systems (ICU's full mappings here, LCMapStringEx's simple ones on
// Windows); `windows` holds the Windows answer where the two differ on a rare letter.
struct CaseCase {
  const char* in;
  bool upper;
  const char* want;
  const char* windows = nullptr;
};

TEST(UnicodeText, CaseTable) {
  const CaseCase cases[] = {
      {"HTTPS://AVITO.RU/User/АБВ", false, "https://avito.ru/user/абв"},
      {"ЁЛКА Ёж", false, "ёлка ёж"},
      {"Предпросмотр ёж 12:04", true, "ПРЕДПРОСМОТР ЁЖ 12:04"},
      {"ΑΘΗΝΑ", false, "αθηνα"},
      {"αθήνα", true, "ΑΘΉΝΑ"},
      {"Straße Ü", false, "straße ü"},
      {"abc", true, "ABC"},
      {"a\xFF", true, "A\xEF\xBF\xBD"},
      {"\xF0\x90\x90\x80", false, "\xF0\x90\x90\xA8"},  // outside the BMP: 𐐀 → 𐐨
      // Rare letters where the two differ.
      {"straße", true, "STRASSE", "STRAßE"},
      {"İ", false, "i\xCC\x87", "i"},
      {"ΟΔΟΣ", false, "οδος", "οδοσ"},
  };
#ifdef _WIN32
  const bool windows = true;
#else
  const bool windows = false;
#endif
  for (const CaseCase& c : cases) {
    // Windows takes its own answer only where the row gives one; otherwise both systems must give
    // want.
    const std::string want = windows && c.windows ? c.windows : c.want;
    EXPECT_EQ(c.upper ? to_upper_unicode(c.in) : to_lower_unicode(c.in), want) << c.in;
  }
}

TEST(UnicodeText, WhiteSpaceIsTheUnicodeProperty) {
  const std::u32string spaces = U"\t\n\v\f\r \u0085\u00A0\u1680\u2000\u2005\u200A\u2028\u2029\u202F\u205F\u3000";
  for (const char32_t cp : spaces) EXPECT_TRUE(is_unicode_white_space(cp)) << std::hex << static_cast<unsigned>(cp);
  // Near misses that must be refused: controls next to the white-space ones, zero-width and
  // joining characters, and the byte-order mark.
  const std::u32string others = U"a\u001F\u0084\u180E\u200B\u200C\u2060\uFEFF\u1FFF\u200Bz";
  for (const char32_t cp : others) EXPECT_FALSE(is_unicode_white_space(cp)) << std::hex << static_cast<unsigned>(cp);
}

TEST(UnicodeText, FormatCharactersAreCategoryCf) {
  const std::u32string format =
      U"\u00AD\u0600\u061C\u200B\u200D\u200E\u200F\u202A\u202E\u2060\u2064\u2066\u206F\uFEFF"
      U"\uFFFB\U000110BD\U0001D173\U000E0001\U000E007F";
  for (const char32_t cp : format) EXPECT_TRUE(is_format_char(cp)) << std::hex << static_cast<unsigned>(cp);
  const std::u32string others = U"a @.\u00A0\u00AC\u00AE\u2028\u2065\uFEFE\uFFFC\U000E0000\U000E0080";
  for (const char32_t cp : others) EXPECT_FALSE(is_format_char(cp)) << std::hex << static_cast<unsigned>(cp);
#if !defined(_WIN32)
  // The table is Unicode's own, as the system's ICU knows it (where a build has ICU at hand).
  for (UChar32 cp = 0; cp <= 0x10FFFF; ++cp) {
    // Sweeps every code point against ICU's category; ASSERT stops at the first disagreement
    // instead of reporting thousands of them.
    ASSERT_EQ(is_format_char(static_cast<char32_t>(cp)), u_charType(cp) == U_FORMAT_CHAR) << std::hex << cp;
  }
#endif
  EXPECT_EQ(remove_format_chars("\u200Ba\u00ADb\uFEFF\u200E"), "ab");
  // Format characters are removed only where the text is valid UTF-8; the invalid byte passes
  // through unchanged.
  EXPECT_EQ(remove_format_chars("\xFF"
                                "a\u200B"),
            "\xFF"
            "a");  // bytes that are not UTF-8 stay as they are
}

TEST(TimeFormat, MillisecondsPattern) {
  using namespace std::chrono;
  const auto t = system_clock::time_point(seconds(1700000000)) + milliseconds(7);
  const std::string s = format_local_time(t, "%Y-%m-%d %H:%M:%S%.3f");
  // Only the shape is checked, since date and hour depend on the local zone. The seven added
  // milliseconds must show as .007 through the %.3f field.
  EXPECT_TRUE(std::regex_match(s, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.007)"))) << s;
  EXPECT_EQ(format_local_time(t, "100%%"), "100%");
  // A literal after the last field is kept, so a pattern may end with a separator.
  EXPECT_EQ(format_local_time(t, "%d_%m_%Y_%H_%M_").back(), '_');
}

TEST(RandomSource, RangeAndScript) {
  test::ScriptedRandom rng({0, 3});
  // The span 5..15 holds 11 values, so each draw asks the source with a bound of 11. Scripted 0
  // gives 5 and scripted 3 gives 5+3=8, and asked records 11 twice.
  EXPECT_EQ(random_in_range(rng, 5, 15), 5u);
  EXPECT_EQ(random_in_range(rng, 5, 15), 8u);
  EXPECT_EQ(rng.asked, (std::vector<uint64_t>{11, 11}));
  EXPECT_EQ(random_in_range(rng, 7, 7), 7u);  // no draw for an empty span
  EXPECT_EQ(rng.asked.size(), 2u);
  // The thread-wide source stays below whatever bound it is given.
  for (int i = 0; i < 100; ++i) EXPECT_LT(thread_random().below(3), 3u);
}

TEST(FsPath, CyrillicRoundTrip) {
  const std::string name = "Отчёты/Успешно_01.txt";
  // Cyrillic names with a separator survive the trip to a native path and back, and filename()
  // splits at that separator.
  EXPECT_EQ(path_to_utf8(path_from_utf8(name)), name);
  EXPECT_EQ(path_to_utf8(path_from_utf8(name).filename()), "Успешно_01.txt");
}

}  // namespace
}  // namespace ostrel::core
