// The program's file logger: time-stamped lines appended to Logs/gui.log in the data folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/logging.h"
#include "core/time_format.h"

namespace ostrel::gui::startup {

// Appends "[time] message" to data folder/Logs/gui.log. The path is fixed on the first call
// of the process (creating Logs then); every call opens, writes and closes the file, from any
// thread. Failures are ignored: the line is lost.
void glog(std::string_view message);

// The path glog writes to (fixes it when glog has not run yet).
const std::filesystem::path& gui_log_path();

// One line as glog writes it: "[%Y-%m-%d %H:%M:%S%.3f] message\n" in local time.
std::string format_log_line(core::SystemTime time, std::string_view message);

// Appends one formatted line to a file; failures are ignored.
void append_log_line(const std::filesystem::path& path, std::string_view message);

// A library record as glog receives it: "LEVEL [target] message".
std::string format_log_record(const core::LogRecord& record);

// The logging facade's logger: Error and Warn records go to glog, the rest are dropped.
class FileLogger final : public core::Logger {
 public:
  bool enabled(core::LogLevel level, std::string_view target) const override;
  void log(const core::LogRecord& record) override;
  void flush() override {}
};

// Installs the file logger as the process-wide logger; only when that succeeds the facade's
// maximum level becomes Warn. Returns whether it was installed.
bool install_file_logger();

}  // namespace ostrel::gui::startup
