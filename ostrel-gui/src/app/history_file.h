// Run history files (history.json, email_history.json): a JSON array of entries, newest
// first, at most 100.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::gui {

inline constexpr size_t kHistoryLimit = 100;

struct HistoryEntry {
  std::string date;       // local time "%d.%m.%Y %H:%M"
  std::string messenger;  // "WhatsApp", "Telegram", "Max", or "Email"
  uint64_t total = 0;
  uint64_t sent = 0;
  uint64_t failed = 0;
  std::string report_path;

  bool operator==(const HistoryEntry&) const = default;
};

// The entries of a history text; none when it is not such an array (an entry without one of
// the six keys, a value of another type, a repeated key or text that is not JSON).
std::optional<std::vector<HistoryEntry>> parse_history(std::string_view text);

// Pretty JSON with two-space indentation, keys in entry order.
std::string history_to_json(const std::vector<HistoryEntry>& entries);

// The entries of the file; empty when it is missing, unreadable or not a history.
std::vector<HistoryEntry> load_history_file(const std::filesystem::path& path);

// Puts the entry first, keeps the first 100 and writes the file whole; failures are ignored.
void push_history_entry(const std::filesystem::path& path, HistoryEntry entry);

}  // namespace ostrel::gui
