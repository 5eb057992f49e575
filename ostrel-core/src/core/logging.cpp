/*
 * Keeps the process's logger and maximum level in two atomics; every record is checked against the
 * level first, then against the logger's own enabled.
 */
#include "core/logging.h"

#include <atomic>

namespace ostrel::core {
namespace {

std::atomic<Logger*> g_logger{nullptr};
std::atomic<int> g_max_level{static_cast<int>(LogLevelFilter::Off)};

}  // namespace

std::string_view log_level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Error:
      return "ERROR";
    case LogLevel::Warn:
      return "WARN";
    case LogLevel::Info:
      return "INFO";
    case LogLevel::Debug:
      return "DEBUG";
    case LogLevel::Trace:
      return "TRACE";
  }
  return "UNKNOWN";
}

bool set_logger(Logger* logger) {
  Logger* expected = nullptr;
  // A null logger is refused and leaves the slot free for a later call.
  return logger != nullptr && g_logger.compare_exchange_strong(expected, logger);
}

void set_max_level(LogLevelFilter filter) { g_max_level.store(static_cast<int>(filter)); }

LogLevelFilter max_level() { return static_cast<LogLevelFilter>(g_max_level.load()); }

bool log_enabled(LogLevel level, std::string_view target) {
  // Example: with the maximum at Warn (2), an Info record (3) is dropped before the logger is
  // asked.
  if (static_cast<int>(level) > g_max_level.load(std::memory_order_relaxed)) return false;
  Logger* logger = g_logger.load();
  return logger != nullptr && logger->enabled(level, target);
}

void log_record(LogLevel level, std::string_view target, std::string_view message) {
  if (!log_enabled(level, target)) return;
  // log_enabled saw a non-null logger, and nothing in this file ever clears it, so loading it
  // again gives that logger.
  g_logger.load()->log(LogRecord{level, target, message});
}

}  // namespace ostrel::core
