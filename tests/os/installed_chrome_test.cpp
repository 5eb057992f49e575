/*
 * Tests how the installed Chrome version is found. first_version_token picks a version out of a
 * program's text output. version_from_programs runs candidate programs in order under a time limit
 * and takes the first version printed on stdout. system_chrome_version is compared with the
 * chromedriver installed beside Chromium.
 */
#include "os/installed_chrome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "support/files/temp_dir.h"
#include "support/processes/run_program.h"

namespace ostrel::gui::os {
namespace {

using namespace std::chrono_literals;

std::filesystem::path script(const test::TempDir& dir, const std::string& name, const std::string& body) {
  const auto p = dir.write(name, "#!/bin/sh\n" + body + "\n");
  // owner_all gives the owner read, write and execute, enough for the script to be run.
  std::filesystem::permissions(p, std::filesystem::perms::owner_all);
  return p;
}

TEST(InstalledChrome, FirstVersionToken) {
  const std::pair<const char*, const char*> cases[] = {
      {"Chromium 156.0.8078.149 built on Debian GNU/Linux 12 (bookworm)\n", "156.0.8078.149"},
      {"Google Chrome 120.0.6099.109 \n", "120.0.6099.109"},
      {"Chromium\t118.0\n", "118.0"},
      {"v1.2 1.2.3", "1.2.3"},
      {"... 7", "7"},
  };
  // As the cases show, a token with a leading "v" or made only of dots is skipped, a lone number
  // such as "7" counts, and spaces, tabs and newlines end the token.
  for (const auto& [text, version] : cases) EXPECT_EQ(first_version_token(text), version) << text;
  EXPECT_FALSE(first_version_token("").has_value());
  EXPECT_FALSE(first_version_token("no version here ...").has_value());
}

TEST(InstalledChrome, FirstProgramThatAnswersOnStdout) {
  test::TempDir dir;
  const auto stderr_only = script(dir, "stderr-only", "echo 'Chromium 99.0.0.1' >&2; exit 1");
  const auto hangs = script(dir, "hangs", "exec sleep 30");
  const auto good = script(dir, "good", "echo 'Google Chrome 120.0.6099.109 '");
  const auto later = script(dir, "later", "echo 'Chromium 121.0.0.0'");
  // The limit leaves a loaded machine room to start the good program; the hung one is given
  // up long before its sleep ends.
  const auto start = std::chrono::steady_clock::now();
  // Order matters: missing cannot start, stderr_only answers only on stderr and fails, and hangs
  // is given up at the 3 s limit, so good wins and later is never used.
  const auto version = version_from_programs({dir / "missing", stderr_only, hangs, good, later}, 3s);
  EXPECT_EQ(version, "120.0.6099.109");
  // The 25 s bound is below the hung script's 30 s sleep, so passing shows the hung program was
  // not waited out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 25s);
  // A version printed only on stderr does not count, so with no stdout answer the result is empty.
  EXPECT_FALSE(version_from_programs({dir / "missing", stderr_only}, 1s).has_value());
}

TEST(InstalledChrome, SystemVersionMatchesTheInstalledChromium) {
  // Debian ships chromium and its chromedriver as one build.
  test::TempDir dir;
  // The version chromedriver prints is the expected value for the system's Chromium.
  ASSERT_EQ(test::run_program("/usr/bin/chromedriver", {"--version"}, dir / "v.txt"), 0);
  const auto driver = first_version_token(test::read_all(dir / "v.txt"));
  ASSERT_TRUE(driver.has_value());
  EXPECT_EQ(system_chrome_version().installed_version(), driver);
}

}  // namespace
}  // namespace ostrel::gui::os
