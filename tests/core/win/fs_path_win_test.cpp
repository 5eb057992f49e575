// Windows file names are UTF-16 that need not be well-formed: a name with a lone surrogate
// becomes text that is not valid UTF-8 and comes back as the same name, and nothing throws.
#include <gtest/gtest.h>

#include <fstream>

#include "core/fs_path.h"
#include "core/utf8.h"
#include "support/files/temp_dir.h"

namespace ostrel::core {
namespace {

// Well-formed names, including a character outside the BMP that UTF-16 holds as a surrogate pair,
// become valid UTF-8 and convert back to the exact wide name.
TEST(WindowsPathText, WellFormedNamesRoundTrip) {
  const std::wstring names[] = {L"C:\\Рабочие книги\\список.xlsx", L"a\U0001F389b", L"plain"};
  for (const std::wstring& name : names) {
    const std::string text = path_to_utf8(std::filesystem::path(name));
    EXPECT_TRUE(is_valid_utf8(text)) << text;
    EXPECT_EQ(path_from_utf8(text).native(), name) << text;
  }
  // The surrogate pair becomes one four-byte UTF-8 sequence, not two three-byte ones.
  EXPECT_EQ(path_to_utf8(std::filesystem::path(L"a\U0001F389b")),
            "a\xF0\x9F\x8E\x89"
            "b");
}

TEST(WindowsPathText, ALoneSurrogateIsTextThatIsNotUtf8AndComesBackWhole) {
  // A lone high surrogate, a lone low one, and a low one before a high one: none of them forms a
  // pair.
  const std::wstring cases[] = {std::wstring(L"a") + wchar_t(0xD800) + L"z", std::wstring(1, wchar_t(0xDFFF)),
                                std::wstring(L"x") + wchar_t(0xDC00) + wchar_t(0xD800)};
  for (const std::wstring& name : cases) {
    std::string text;
    ASSERT_NO_THROW(text = path_to_utf8(std::filesystem::path(name)));
    EXPECT_FALSE(is_valid_utf8(text)) << text;
    EXPECT_EQ(path_from_utf8(text).native(), name) << text;
  }
  // The lone surrogate becomes the three-byte sequence UTF-8 would give a code point of that
  // value, which validation refuses; the trip back is still exact.
  EXPECT_EQ(path_to_utf8(std::filesystem::path(std::wstring(L"a") + wchar_t(0xD800))), "a\xED\xA0\x80");
}

TEST(WindowsPathText, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  std::filesystem::path p;
  // Each invalid byte, and the cut-off lead byte at the end, becomes its own replacement
  // character.
  ASSERT_NO_THROW(p = path_from_utf8("a\xFF\xFE"
                                     "b\xC3"));
  EXPECT_EQ(p.native(), L"a\uFFFD\uFFFDb\uFFFD");
}

TEST(WindowsPathText, AFileWithALoneSurrogateInItsNameIsListedAndOpened) {
  test::TempDir dir;
  const std::wstring name = std::wstring(L"отчёт") + wchar_t(0xD83D) + L".txt";
  { std::ofstream(dir.path() / name) << "x"; }
  if (!std::filesystem::exists(dir.path() / name))
    GTEST_SKIP() << "this system cannot create a name with a lone surrogate (wine keeps names as UTF-8)";
  std::string listed;
  // The folder holds only this one file, so the loop leaves its name in listed.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) listed = path_to_utf8(e.path().filename());
  EXPECT_FALSE(is_valid_utf8(listed));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / path_from_utf8(listed)));
}

}  // namespace
}  // namespace ostrel::core
