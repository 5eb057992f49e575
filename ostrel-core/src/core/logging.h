// Process-wide logging facade: libraries report warnings and errors through log_warn and
// log_error; the program installs one Logger at start that decides where records go.
// Records above the maximum level are dropped before their message is formatted.
#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <utility>

namespace ostrel::core {

// Most severe first; a record passes when its level is at or above the maximum level's rank.
enum class LogLevel { Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// The maximum level: Off lets nothing through.
enum class LogLevelFilter { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// "ERROR", "WARN", "INFO", "DEBUG", "TRACE".
std::string_view log_level_name(LogLevel level);

struct LogRecord {
  LogLevel level;
  std::string_view target;  // the reporting module, e.g. "ostrel_gui::driver_manager"
  std::string_view message;
};

class Logger {
 public:
  virtual ~Logger() = default;
  virtual bool enabled(LogLevel level, std::string_view target) const = 0;
  virtual void log(const LogRecord& record) = 0;
  virtual void flush() = 0;
};

// Installs the process-wide logger (it must live for the rest of the process). Only the first
// call succeeds; a later one returns false and changes nothing.
bool set_logger(Logger* logger);

// The maximum level; Off until the program sets it.
void set_max_level(LogLevelFilter filter);
LogLevelFilter max_level();

// True when a record of this level would reach the installed logger.
bool log_enabled(LogLevel level, std::string_view target);

// Hands an already formatted record to the installed logger (when enabled).
void log_record(LogLevel level, std::string_view target, std::string_view message);

template <class... Args>
void log_at(LogLevel level, std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (!log_enabled(level, target)) return;
  const std::string message = fmt::format(format, std::forward<Args>(args)...);
  log_record(level, target, message);
}

template <class... Args>
void log_error(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log_at(LogLevel::Error, target, format, std::forward<Args>(args)...);
}

template <class... Args>
void log_warn(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log_at(LogLevel::Warn, target, format, std::forward<Args>(args)...);
}

template <class... Args>
void log_info(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log_at(LogLevel::Info, target, format, std::forward<Args>(args)...);
}

template <class... Args>
void log_debug(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log_at(LogLevel::Debug, target, format, std::forward<Args>(args)...);
}

}  // namespace ostrel::core
