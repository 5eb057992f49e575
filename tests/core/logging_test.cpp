/*
 * Tests for the process-wide logger: it is installed once, a maximum level filters records before
 * any formatting, and levels have fixed names. RecordingLogger keeps each record it accepts and
 * refuses Debug itself. A formatter for Costly counts how often a message is formatted. Since a
 * logger can be installed only once per process, the tests share one through test_logger() and
 * clear its records before checking. The first test expects no logger yet, which holds when it
 * runs in declaration order before any test_logger() call.
 */
#include "core/logging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel::core {
namespace {

struct Recorded {
  LogLevel level;
  std::string target, message;
};

class RecordingLogger final : public Logger {
 public:
  // Debug is disabled for every target, so a Debug record is dropped even when the maximum level
  // lets it through.
  bool enabled(LogLevel level, std::string_view) const override { return level != LogLevel::Debug; }
  // Target and message are copied into owned strings, so the stored records do not depend on the
  // record after log returns.
  void log(const LogRecord& r) override { records.push_back({r.level, std::string(r.target), std::string(r.message)}); }
  void flush() override {}
  std::vector<Recorded> records;
};

// The process has one logger: every test shares this one.
RecordingLogger& test_logger() {
  static RecordingLogger logger;
  // Static initialization runs set_logger only on the first call. The result, false if a logger
  // was already in place, is ignored.
  static const bool installed = set_logger(&logger);
  (void)installed;
  return logger;
}

// Counts how often it is formatted.
struct Costly {
  // Points at a counter owned by the test; each format call raises it by one.
  int* formatted;
};

}  // namespace
}  // namespace ostrel::core

// Formats a Costly as the fixed text "costly" and counts the call, so a test can see whether a
// message was formatted at all.
template <>
struct fmt::formatter<ostrel::core::Costly> : fmt::formatter<std::string_view> {
  auto format(const ostrel::core::Costly& c, fmt::format_context& ctx) const {
    ++*c.formatted;
    return fmt::formatter<std::string_view>::format("costly", ctx);
  }
};

namespace ostrel::core {
namespace {

TEST(Logging, NothingReachesALoggerBeforeOneIsInstalled) {
  set_max_level(LogLevelFilter::Trace);
  // With no logger installed, even Error at the widest level is reported as disabled.
  EXPECT_FALSE(log_enabled(LogLevel::Error, "t"));
  log_error("t", "lost {}", 1);  // no logger: no effect, no crash
}

TEST(Logging, OnlyTheFirstLoggerIsInstalled) {
  static RecordingLogger second;
  // A null logger is refused.
  EXPECT_FALSE(set_logger(nullptr));
  RecordingLogger& first = test_logger();
  first.records.clear();
  // A second install is refused; records keep going to the first logger only.
  EXPECT_FALSE(set_logger(&second));
  set_max_level(LogLevelFilter::Warn);
  // The arguments are filled in before the logger sees the message: 9515 replaces the braces.
  log_warn("ostrel_gui::driver_manager", "порт {} занят", 9515);
  ASSERT_EQ(first.records.size(), 1u);
  EXPECT_TRUE(second.records.empty());
  EXPECT_EQ(first.records[0].level, LogLevel::Warn);
  EXPECT_EQ(first.records[0].target, "ostrel_gui::driver_manager");
  EXPECT_EQ(first.records[0].message, "порт 9515 занят");
}

TEST(Logging, TheMaximumLevelFiltersBeforeFormatting) {
  RecordingLogger& logger = test_logger();
  int formatted = 0;
  struct Case {
    LogLevelFilter max;
    LogLevel level;
    bool passes;
  };
  // A level past the maximum is rejected before Costly is formatted, so the counter stays 0. A
  // passing record is formatted exactly once. Off rejects even Error, and Trace still loses Debug
  // to the logger's own refusal.
  const Case cases[] = {
      {LogLevelFilter::Off, LogLevel::Error, false},   {LogLevelFilter::Error, LogLevel::Error, true},
      {LogLevelFilter::Error, LogLevel::Warn, false},  {LogLevelFilter::Warn, LogLevel::Warn, true},
      {LogLevelFilter::Warn, LogLevel::Info, false},   {LogLevelFilter::Trace, LogLevel::Info, true},
      {LogLevelFilter::Trace, LogLevel::Debug, false},  // the logger itself refuses Debug
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.level));
    logger.records.clear();
    formatted = 0;
    set_max_level(c.max);
    log_at(c.level, "lib", "{}", Costly{&formatted});
    EXPECT_EQ(logger.records.size(), c.passes ? 1u : 0u);
    EXPECT_EQ(formatted, c.passes ? 1 : 0);
  }
}

TEST(Logging, LevelNames) {
  EXPECT_EQ(log_level_name(LogLevel::Error), "ERROR");
  EXPECT_EQ(log_level_name(LogLevel::Warn), "WARN");
  EXPECT_EQ(log_level_name(LogLevel::Info), "INFO");
  EXPECT_EQ(log_level_name(LogLevel::Debug), "DEBUG");
  EXPECT_EQ(log_level_name(LogLevel::Trace), "TRACE");
}

}  // namespace
}  // namespace ostrel::core
