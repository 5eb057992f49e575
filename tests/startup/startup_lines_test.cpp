/*
 * Tests the startup log text: the executable path quoted inside Some(...), or None when absent,
 * with quotes, backslashes and control characters escaped, and the two start lines, a marker
 * followed by version, system name and executable.
 */
#include "startup/startup_lines.h"

#include <gtest/gtest.h>

#include "core/fs_path.h"

namespace ostrel::gui::startup {
namespace {

TEST(StartupLines, ExecutablePathInDebugForm) {
  struct Case {
    std::optional<std::filesystem::path> path;
    std::string text;
  };
  const Case cases[] = {
      {std::nullopt, "None"},
      {std::filesystem::path("/opt/velisto/velisto"), R"(Some("/opt/velisto/velisto"))"},
      {std::filesystem::path(R"(C:\Program Files\Velisto\velisto.exe)"),
       R"(Some("C:\\Program Files\\Velisto\\velisto.exe"))"},
      {core::path_from_utf8("/home/u/Рассылка/velisto"), R"(Some("/home/u/Рассылка/velisto"))"},
      {std::filesystem::path("/tmp/a\"b"), R"(Some("/tmp/a\"b"))"},
      {std::filesystem::path("/tmp/a\nb\tc"), R"(Some("/tmp/a\nb\tc"))"},
      {std::filesystem::path("/tmp/\x01"), R"(Some("/tmp/\u{1}"))"},
#ifdef _WIN32
      // Windows names are UTF-16: a lone surrogate is what cannot be text there.
      {std::filesystem::path(std::wstring(L"/tmp/") + wchar_t(0xD800)), R"(Some("/tmp/\xED\xA0\x80"))"},
#else
      {std::filesystem::path("/tmp/\xFF"), R"(Some("/tmp/\xFF"))"},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(debug_path_text(c.path), c.text);
}

TEST(StartupLines, StartMarkerThenVersionSystemAndExecutable) {
  const auto lines = start_lines(std::filesystem::path("/opt/velisto/velisto"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "--- запуск ---");
  EXPECT_EQ(lines[1],
            std::string("версия 0.1.0, ОС ") + std::string(os_name()) + R"(, exe Some("/opt/velisto/velisto"))");
  // Without a path the second line ends in "exe None".
  EXPECT_EQ(start_lines(std::nullopt)[1], std::string("версия 0.1.0, ОС ") + std::string(os_name()) + ", exe None");
#if defined(__linux__)
  EXPECT_EQ(os_name(), "linux");
#endif
}

}  // namespace
}  // namespace ostrel::gui::startup
