/*
 * Tests the file log: each line is a bracketed local time with milliseconds, then the text;
 * appending creates the file but not a missing folder, and concurrent appends stay whole. The
 * shared gui.log lives under the data folder's Logs with a path fixed once. Records keep only
 * warnings and errors, and the logger installs once. Tests writing the shared log search for a
 * random token, so lines from other test processes do not mislead them.
 */
#include "startup/file_logger.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "core/paths.h"
#include "core/random_source.h"
#include "support/files/temp_dir.h"

namespace ostrel::gui::startup {
namespace {

namespace fs = std::filesystem;
using test::read_all;
using test::TempDir;

// Splits on line feeds with getline, so a final line feed adds no empty line: "a\nb\n" gives two
// lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A text no other test process writes, so tests sharing gui.log can find their own lines.
std::string unique_token() {
  // Two independent draws below 2^30 make it unlikely that two processes pick the same token.
  return "token-" + std::to_string(core::thread_random().below(1u << 30)) + "-" +
         std::to_string(core::thread_random().below(1u << 30));
}

TEST(FileLogger, LineFormatIsTheLocalTimeWithMillisecondsInBrackets) {
  // The moment lies 7 ms past a whole second, so the fraction must read .007 with its leading
  // zeros; date and hour depend on the machine's time zone, so the pattern accepts any digits
  // there.
  const core::SystemTime t = std::chrono::system_clock::from_time_t(1700000000) + std::chrono::milliseconds(7);
  const std::string line = format_log_line(t, "--- запуск ---");
  EXPECT_TRUE(std::regex_match(line, std::regex(R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.007\] --- запуск ---\n)")))
      << line;
  // Characters 1 to 23 are the timestamp between the brackets: 19 for date and time, then a dot
  // and three digits.
  EXPECT_EQ(line.substr(1, 23), core::format_local_time(t, "%Y-%m-%d %H:%M:%S%.3f"));
}

TEST(FileLogger, AppendsLinesAndCreatesTheFile) {
  TempDir dir;
  const fs::path log = dir / "gui.log";
  append_log_line(log, "первая");
  append_log_line(log, "вторая");
  const auto lines = lines_of(read_all(log));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].ends_with("] первая"));
  EXPECT_TRUE(lines[1].ends_with("] вторая"));
}

TEST(FileLogger, AFolderThatIsMissingLosesTheLineSilently) {
  TempDir dir;
  const fs::path log = dir / "Logs" / "gui.log";
  // The logger makes no folders: with Logs absent the line is dropped and neither Logs nor the
  // file appears.
  append_log_line(log, "lost");
  EXPECT_FALSE(fs::exists(log));
  EXPECT_FALSE(fs::exists(dir / "Logs"));
}

TEST(FileLogger, LinesOfManyThreadsStayWhole) {
  TempDir dir;
  const fs::path log = dir / "gui.log";
  constexpr int kThreads = 8, kLines = 300;
  const std::string filler(200, 'x');  // long lines make torn writes visible
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i) append_log_line(log, fmt::format("t{} n{} {}", t, i, filler));
    });
  for (auto& th : threads) th.join();

  const auto lines = lines_of(read_all(log));
  // 8 threads times 300 lines must give exactly 2400 lines; a torn or interleaved write would
  // change the count or break the shape checked below.
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
  const std::regex shape(R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\] t(\d) n(\d+) x{200})");
  std::set<std::pair<int, int>> seen;
  for (const std::string& line : lines) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
    seen.insert({std::stoi(m[1]), std::stoi(m[2])});
  }
  // With 2400 lines, 2400 distinct thread and line pairs mean none was lost or written twice.
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
}

TEST(FileLogger, GlogWritesToLogsInTheDataFolder) {
  const fs::path expected = core::app_data_dir() / "Logs" / "gui.log";
  EXPECT_EQ(gui_log_path(), expected);
  EXPECT_TRUE(fs::is_directory(expected.parent_path()));
  const std::string token = unique_token();
  glog("строка " + token);
  const std::string text = read_all(expected);
  EXPECT_NE(text.find("] строка " + token + "\n"), std::string::npos);
}

TEST(FileLogger, ThePathIsFixedOnceWhenManyThreadsLogFirst) {
  // Run alone (as ctest does), this is the process's first use of the path.
  std::vector<const fs::path*> seen(8, nullptr);
  std::vector<std::thread> threads;
  const std::string token = unique_token();
  for (size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([&, t] {
      // Each thread keeps the address of the returned reference; equal addresses show that one
      // path object serves every thread.
      seen[t] = &gui_log_path();
      glog(fmt::format("{} {}", token, t));
    });
  for (auto& th : threads) th.join();
  for (const fs::path* p : seen) EXPECT_EQ(p, seen[0]);
  const std::string text = read_all(*seen[0]);
  for (size_t t = 0; t < seen.size(); ++t) EXPECT_NE(text.find(fmt::format("] {} {}\n", token, t)), std::string::npos);
}

TEST(FileLogger, RecordsBecomeLevelTargetAndMessage) {
  EXPECT_EQ(format_log_record({core::LogLevel::Warn, "ostrel_gui::automation", "нет ответа"}),
            "WARN [ostrel_gui::automation] нет ответа");
  EXPECT_EQ(format_log_record({core::LogLevel::Error, "hyper::client", "boom"}), "ERROR [hyper::client] boom");
}

TEST(FileLogger, OnlyWarningsAndErrorsAreWritten) {
  FileLogger logger;
  EXPECT_TRUE(logger.enabled(core::LogLevel::Error, "x"));
  EXPECT_TRUE(logger.enabled(core::LogLevel::Warn, "x"));
  EXPECT_FALSE(logger.enabled(core::LogLevel::Info, "x"));
  EXPECT_FALSE(logger.enabled(core::LogLevel::Debug, "x"));
  EXPECT_FALSE(logger.enabled(core::LogLevel::Trace, "x"));

  const std::string warn = unique_token(), info = unique_token();
  logger.log({core::LogLevel::Warn, "lib", warn});
  logger.log({core::LogLevel::Info, "lib", info});
  // Flushing before the read makes the warning visible in the file; the info token must appear
  // nowhere.
  logger.flush();
  const std::string text = read_all(gui_log_path());
  EXPECT_NE(text.find("] WARN [lib] " + warn + "\n"), std::string::npos);
  EXPECT_EQ(text.find(info), std::string::npos);
}

TEST(FileLogger, InstalledOnceItCarriesLibraryWarningsToTheFile) {
  core::set_max_level(core::LogLevelFilter::Off);
  // Installing raises the global maximum level from Off to Warn.
  ASSERT_TRUE(install_file_logger());
  EXPECT_EQ(core::max_level(), core::LogLevelFilter::Warn);

  // A second install fails and leaves the maximum level alone.
  core::set_max_level(core::LogLevelFilter::Error);
  EXPECT_FALSE(install_file_logger());
  EXPECT_EQ(core::max_level(), core::LogLevelFilter::Error);
  // Back to Warn, so the warning below passes the global filter and reaches the installed logger
  // while the debug line does not.
  core::set_max_level(core::LogLevelFilter::Warn);

  const std::string warn = unique_token(), debug = unique_token();
  core::log_warn("ostrel_gui::email_send", "{}", warn);
  core::log_debug("ostrel_gui::email_send", "{}", debug);
  const std::string text = read_all(gui_log_path());
  EXPECT_NE(text.find("] WARN [ostrel_gui::email_send] " + warn + "\n"), std::string::npos);
  EXPECT_EQ(text.find(debug), std::string::npos);
}

}  // namespace
}  // namespace ostrel::gui::startup
