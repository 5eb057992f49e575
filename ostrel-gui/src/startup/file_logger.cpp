#include "startup/file_logger.h"

#include <fmt/format.h>

#include <mutex>

#include "core/file_io.h"
#include "core/paths.h"
#include "core/time_format.h"

namespace ostrel::gui::startup {

const std::filesystem::path& gui_log_path() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path logs = core::app_data_dir() / core::kLogsDir;
    (void)core::make_directories(logs);
    return logs / "gui.log";
  }();
  return path;
}

std::string format_log_line(core::SystemTime time, std::string_view message) {
  return fmt::format("[{}] {}\n", core::format_local_time(time, "%Y-%m-%d %H:%M:%S%.3f"), message);
}

void append_log_line(const std::filesystem::path& path, std::string_view message) {
  // One write of the whole line on an append handle keeps lines of several processes whole;
  // the threads of this one take turns, as not every system's append handle is atomic (wine's
  // is not).
  static std::mutex turns;
  const std::string line = format_log_line(std::chrono::system_clock::now(), message);
  const std::lock_guard lock(turns);
  (void)core::append_file(path, line);
}

void glog(std::string_view message) { append_log_line(gui_log_path(), message); }

std::string format_log_record(const core::LogRecord& record) {
  return fmt::format("{} [{}] {}", core::log_level_name(record.level), record.target, record.message);
}

bool FileLogger::enabled(core::LogLevel level, std::string_view) const {
  return level == core::LogLevel::Error || level == core::LogLevel::Warn;
}

void FileLogger::log(const core::LogRecord& record) {
  if (!enabled(record.level, record.target)) return;
  glog(format_log_record(record));
}

bool install_file_logger() {
  static FileLogger logger;
  if (!core::set_logger(&logger)) return false;
  core::set_max_level(core::LogLevelFilter::Warn);
  return true;
}

}  // namespace ostrel::gui::startup
