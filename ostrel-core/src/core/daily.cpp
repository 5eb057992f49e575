/*
 * Keeps per-day send counters as small TOML files holding a date and a count. read parses the file
 * and gives today's zero counter when the file is missing or holds another day; load and
 * today_count turn any error into that zero counter as well. add and take_back each read the file,
 * change the count and write the whole text back through write_file_atomic. to_toml returns
 * nothing for a date it cannot write unescaped, and both writers then fail without touching the
 * file.
 */
#include "core/daily.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include <toml++/toml.h>

#include "core/backup_copy.h"
#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/run_files.h"
#include "core/time_format.h"

namespace ostrel::core {
namespace {

// The upper bound for a count that is read, and the value at which add saturates.
constexpr uint32_t kMaxCount = std::numeric_limits<uint32_t>::max();

// The counter stored in the file, or why the text is not one.
Result<DailyCounter> parse_counter(const std::string& text) {
  try {
    const toml::table table = toml::parse(text);
    const toml::value<std::string>* date = table["date"].as_string();
    const toml::value<int64_t>* count = table["count"].as_integer();
    if (date == nullptr || count == nullptr) return make_error("нет строки date или целого числа count");
    const int64_t n = count->get();
    // A value outside 0..kMaxCount is an error, so the cast below can never wrap.
    if (n < 0 || n > static_cast<int64_t>(kMaxCount))
      return make_error(fmt::format("count {} вне допустимого диапазона", n));
    return DailyCounter{date->get(), static_cast<uint32_t>(n)};
  } catch (const toml::parse_error& e) {
    // The message gives only the line where parsing failed.
    return make_error(fmt::format("не TOML (строка {})", e.source().begin.line));
  }
}

bool missing(const std::filesystem::path& path) {
  std::error_code ec;
  // With the error code, a failed lookup other than "not found" gives a different type, so the
  // file counts as present and the read that follows reports the failure.
  return std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found;
}

bool plain_basic_string(std::string_view s) {
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    // Quotes, backslashes, control characters and DEL would need escapes in a TOML basic string.
    if (c == '"' || c == '\\' || b < 0x20 || b == 0x7f) return false;
  }
  return true;
}

}  // namespace

std::string date_text(SystemTime at) { return format_local_time(at, "%Y-%m-%d"); }

Result<DailyCounter> DailyCounter::read(const std::filesystem::path& path, std::string_view today) {
  DailyCounter fresh{std::string(today), 0};
  if (missing(path)) return fresh;
  OSTREL_TRY(const std::string bytes, read_file_bytes(path));
  OSTREL_TRY(DailyCounter stored, parse_counter(bytes));
  // A counter stored for an earlier day starts again at 0 for today.
  if (stored.date != today) return fresh;
  return stored;
}

DailyCounter DailyCounter::load(const std::filesystem::path& path, std::string_view today) {
  // Any error, whether unreadable or malformed, is taken as today's zero counter.
  return read(path, today).value_or(DailyCounter{std::string(today), 0});
}

uint32_t DailyCounter::today_count(const std::filesystem::path& path, std::string_view today) {
  return load(path, today).count;
}

Status DailyCounter::add(const std::filesystem::path& path, uint32_t n, std::string_view today) {
  auto read_back = read(path, today);
  if (!read_back.ok()) {
    // A counter that cannot be read is kept aside before today's count starts again; one that
    // cannot even be copied is not written over.
    auto bytes = read_file_bytes(path);
    if (!bytes.ok()) return at_path(path, bytes.error());
    // The bytes are read again here because read reports only that parsing failed.
    if (auto kept = keep_backup(path, *bytes); !kept.ok())
      return make_error(fmt::format("{}: не читается ({}), а копию сохранить не удалось: {}", path_display(path),
                                    read_back.error().display(), kept.error().display()));
  }
  // An error that reached this line has already been backed up, so it becomes today's zero
  // counter.
  DailyCounter counter = std::move(read_back).value_or(DailyCounter{std::string(today), 0});
  // For example, a count of 4294967290 plus 10: 10 > 5, so the result is kMaxCount.
  counter.count = n > kMaxCount - counter.count ? kMaxCount : counter.count + n;
  const auto text = counter.to_toml();
  if (!text) return make_error(fmt::format("{}: дата «{}» не записывается", path_display(path), counter.date));
  if (auto written = write_file_atomic(path, *text); !written.ok()) return at_path(path, written.error());
  return {};
}

Status DailyCounter::take_back(const std::filesystem::path& path, uint32_t n, std::string_view day) {
  if (missing(path)) return {};
  auto read_back = read(path, day);
  if (!read_back.ok()) return at_path(path, read_back.error());
  DailyCounter counter = std::move(read_back).value();
  // Another day's file reads as 0 for `day`: nothing of it is taken.
  if (counter.count == 0 || n == 0) return {};
  // For example, a count of 3 with n = 5 ends at 0, never below.
  counter.count -= std::min(n, counter.count);
  const auto text = counter.to_toml();
  if (!text) return make_error(fmt::format("{}: дата «{}» не записывается", path_display(path), counter.date));
  if (auto written = write_file_atomic(path, *text); !written.ok()) return at_path(path, written.error());
  return {};
}

std::optional<std::string> DailyCounter::to_toml() const {
  if (!plain_basic_string(date)) return std::nullopt;
  return "date = \"" + date + "\"\ncount = " + std::to_string(count) + "\n";
}

}  // namespace ostrel::core
