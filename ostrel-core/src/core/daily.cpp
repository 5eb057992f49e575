#include "core/daily.h"

#include <limits>

#include <toml++/toml.h>

#include "core/file_io.h"
#include "core/time_format.h"

namespace ostrel::core {
namespace {

constexpr uint32_t kMaxCount = std::numeric_limits<uint32_t>::max();

// The counter stored in the file, or nothing when it cannot be read as one.
std::optional<DailyCounter> parse_counter(const std::string& text) {
  try {
    const toml::table table = toml::parse(text);
    const toml::value<std::string>* date = table["date"].as_string();
    const toml::value<int64_t>* count = table["count"].as_integer();
    if (date == nullptr || count == nullptr) return std::nullopt;
    const int64_t n = count->get();
    if (n < 0 || n > static_cast<int64_t>(kMaxCount)) return std::nullopt;
    return DailyCounter{date->get(), static_cast<uint32_t>(n)};
  } catch (const toml::parse_error&) {
    return std::nullopt;
  }
}

bool plain_basic_string(std::string_view s) {
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || b < 0x20 || b == 0x7f) return false;
  }
  return true;
}

}  // namespace

std::string date_text(SystemTime at) { return format_local_time(at, "%Y-%m-%d"); }

DailyCounter DailyCounter::load(const std::filesystem::path& path, std::string_view today) {
  DailyCounter fresh{std::string(today), 0};
  auto bytes = read_file_bytes(path);
  if (!bytes.ok()) return fresh;
  auto stored = parse_counter(*bytes);
  if (!stored || stored->date != today) return fresh;
  return *stored;
}

uint32_t DailyCounter::today_count(const std::filesystem::path& path, std::string_view today) {
  return load(path, today).count;
}

void DailyCounter::add(const std::filesystem::path& path, uint32_t n, std::string_view today) {
  DailyCounter counter = load(path, today);
  counter.count = n > kMaxCount - counter.count ? kMaxCount : counter.count + n;
  const auto text = counter.to_toml();
  if (!text) return;
  (void)write_file_atomic(path, *text);
}

std::optional<std::string> DailyCounter::to_toml() const {
  if (!plain_basic_string(date)) return std::nullopt;
  return "date = \"" + date + "\"\ncount = " + std::to_string(count) + "\n";
}

}  // namespace ostrel::core
