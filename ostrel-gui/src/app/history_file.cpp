/*
 * Reads and writes the run history as a JSON array of six-key objects. Reading goes through the
 * strict parser and rejects the whole text if any entry is malformed; writing builds ordered
 * objects and pretty-prints them. push_history_entry ties the two together: it loads the file,
 * prepends the entry, trims the list and rewrites the file.
 */
#include "app/history_file.h"

#include "file_io.h"
#include "json_strict.h"

namespace ostrel::gui {
namespace {

using json = nlohmann::ordered_json;

std::optional<std::string> text_at(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<uint64_t> count_at(const json& object, const char* key) {
  const auto it = object.find(key);
  // Non-negative integer literals parse as unsigned in nlohmann, so -1 or 3.5 make the entry
  // invalid.
  if (it == object.end() || !it->is_number_unsigned()) return std::nullopt;
  return it->get<uint64_t>();
}

std::optional<HistoryEntry> entry_of(const json& object) {
  if (!object.is_object()) return std::nullopt;
  auto date = text_at(object, "date");
  auto messenger = text_at(object, "messenger");
  const auto total = count_at(object, "total");
  const auto sent = count_at(object, "sent");
  const auto failed = count_at(object, "failed");
  auto report_path = text_at(object, "report_path");
  // All six keys are required; extra keys are ignored.
  if (!date || !messenger || !total || !sent || !failed || !report_path) return std::nullopt;
  return HistoryEntry{std::move(*date), std::move(*messenger), *total, *sent, *failed, std::move(*report_path)};
}

}  // namespace

std::optional<std::vector<HistoryEntry>> parse_history(std::string_view text) {
  const auto document = core::parse_json_strict(text);
  // A top-level value other than an array, such as an object, gives none.
  if (!document || !document->is_array()) return std::nullopt;
  std::vector<HistoryEntry> entries;
  entries.reserve(document->size());
  for (const json& item : *document) {
    auto entry = entry_of(item);
    // One bad entry rejects the whole history, not just that item.
    if (!entry) return std::nullopt;
    entries.push_back(std::move(*entry));
  }
  return entries;
}

std::string history_to_json(const std::vector<HistoryEntry>& entries) {
  json array = json::array();
  for (const HistoryEntry& e : entries) {
    json object = json::object();
    object["date"] = e.date;
    object["messenger"] = e.messenger;
    // ordered_json keeps insertion order, so the keys are written in this sequence.
    object["total"] = e.total;
    object["sent"] = e.sent;
    object["failed"] = e.failed;
    object["report_path"] = e.report_path;
    array.push_back(std::move(object));
  }
  return core::dump_json_pretty(array);
}

std::vector<HistoryEntry> load_history_file(const std::filesystem::path& path) {
  const auto bytes = core::read_file_bytes(path);
  if (!bytes.ok()) return {};
  // Unparsable text is treated like a missing file: an empty history.
  return parse_history(*bytes).value_or(std::vector<HistoryEntry>{});
}

// When the existing file is corrupt it loads as empty, so the rewrite leaves only the new entry.
void push_history_entry(const std::filesystem::path& path, HistoryEntry entry) {
  std::vector<HistoryEntry> entries = load_history_file(path);
  entries.insert(entries.begin(), std::move(entry));
  // For example, 100 stored entries plus the new one make 101, and the last one, the oldest, is
  // dropped.
  if (entries.size() > kHistoryLimit) entries.resize(kHistoryLimit);
  (void)core::write_file_atomic(path, history_to_json(entries));
}

}  // namespace ostrel::gui
