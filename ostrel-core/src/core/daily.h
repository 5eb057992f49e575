// Per-day send counters (daily.toml, daily_email.toml, daily_avito.toml).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "core/time_format.h"

namespace ostrel::core {

// The count of one kind of send on one local day. `load` counts a file that cannot be read as 0
// for today; `read` and `add` say what went wrong.
// `today` is the caller's local date ("%Y-%m-%d", see date_text), read from its clock.
struct DailyCounter {
  std::string date;  // "%Y-%m-%d"
  uint32_t count = 0;

  // Today's counter from the file; today with 0 when the file is missing or of another day.
  // A file that cannot be read or is not a counter is an error saying why.
  static Result<DailyCounter> read(const std::filesystem::path& path, std::string_view today);

  // Today's counter from the file, or today with 0 when the file is missing, invalid
  // or of another day.
  static DailyCounter load(const std::filesystem::path& path, std::string_view today);

  static uint32_t today_count(const std::filesystem::path& path, std::string_view today);

  // Adds n to today's count (saturating at the largest 32-bit value) and writes the file
  // whole through a temporary file, also when n is 0. A file that is there but cannot be read
  // as a counter is first kept as its ".bak" copy; when even that fails nothing is written.
  // The error names the file and why it holds no new count.
  static Status add(const std::filesystem::path& path, uint32_t n, std::string_view today);

  // Takes n back from the count of `day` (not below 0) and writes the file whole; a file of
  // another day, or missing, is left as it is. A file that cannot be read is left too, and said.
  static Status take_back(const std::filesystem::path& path, uint32_t n, std::string_view day);

  // The file's text: `date = "..."` and `count = N`, one line each. Empty when the date
  // holds a character that a plain TOML basic string cannot carry unescaped.
  std::optional<std::string> to_toml() const;
};

// The local date of a moment as the counters write it ("%Y-%m-%d").
std::string date_text(SystemTime at);

}  // namespace ostrel::core
