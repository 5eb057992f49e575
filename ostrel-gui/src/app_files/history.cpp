/*
 * Builds, parses, stores and checks run-history entries kept as JSON arrays on disk.
 * make_history_entry turns a run's counts into an entry. push_history_entry reads the current
 * list, prepends the entry, cuts the list to kHistoryLimit and rewrites the file, while
 * load_history_file reads for display and yields nothing on failure. history_report_file and
 * history_report_missing decide whether an entry's report path may be opened, and what to say when
 * it may not. The optional figures and run key are written only when set, so files with and
 * without them parse alike.
 */
#include "app_files/history.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "app_files/json_fields.h"
#include "core/ascii.h"
#include "core/backup_copy.h"
#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/json_strict.h"
#include "core/paths.h"
#include "core/time_format.h"

namespace ostrel::gui::app_files {
namespace {

using Json = nlohmann::ordered_json;

// An absent key becomes an error naming it; a wrong type keeps the message from json_fields.
core::Result<std::string> required_text(const Json& o, std::string_view key) {
  OSTREL_TRY(auto v, json_fields::text(o, key));
  if (!v) return core::make_error(fmt::format("{}: missing", key));
  return std::move(*v);
}

core::Result<uint64_t> required_count(const Json& o, std::string_view key) {
  OSTREL_TRY(auto v, json_fields::unsigned64(o, key));
  if (!v) return core::make_error(fmt::format("{}: missing", key));
  return *v;
}

core::Result<HistoryEntry> parse_entry(const Json& o) {
  if (!o.is_object()) return core::make_error(fmt::format("expected an object, found {}", o.type_name()));
  HistoryEntry e;
  OSTREL_TRY(e.date, required_text(o, "date"));
  OSTREL_TRY(e.messenger, required_text(o, "messenger"));
  OSTREL_TRY(e.total, required_count(o, "total"));
  OSTREL_TRY(e.sent, required_count(o, "sent"));
  OSTREL_TRY(e.failed, required_count(o, "failed"));
  OSTREL_TRY(e.report_path, required_text(o, "report_path"));
  // A missing figure reads as 0, but a present one of the wrong type still fails the entry.
  for (const auto& [key, field] : {std::pair{"unconfirmed", &e.unconfirmed}, std::pair{"not_reached", &e.not_reached},
                                   std::pair{"skipped", &e.skipped}}) {
    OSTREL_TRY(auto v, json_fields::unsigned64(o, key));
    *field = v.value_or(0);
  }
  OSTREL_TRY(auto run, json_fields::text(o, "run"));
  e.run = run.value_or("");
  return e;
}

}  // namespace

std::filesystem::path history_path(const std::filesystem::path& data_dir) { return data_dir / "history.json"; }
std::filesystem::path email_history_path(const std::filesystem::path& data_dir) {
  return data_dir / "email_history.json";
}

std::string_view history_channel_label(core::MessengerKind messenger) {
  switch (messenger) {
    case core::MessengerKind::Telegram:
      return "Telegram";
    case core::MessengerKind::Max:
      return "Max";
    case core::MessengerKind::WhatsApp:
      break;
  }
  return "WhatsApp";
}

HistoryEntry make_history_entry(std::chrono::system_clock::time_point when, std::string_view channel_label,
                                uint64_t total, uint64_t sent, uint64_t failed,
                                const std::filesystem::path& report_path) {
  HistoryEntry e;
  e.date = core::format_local_time(when, "%d.%m.%Y %H:%M");
  e.messenger = std::string(channel_label);
  e.total = total;
  e.sent = sent;
  e.failed = failed;
  e.report_path = core::path_to_utf8(report_path);
  return e;
}

HistoryEntry make_history_entry(std::chrono::system_clock::time_point when, std::string_view channel_label,
                                const core::RunCounts& counts,
                                const std::optional<std::filesystem::path>& report_path) {
  // delivered becomes sent, and an absent report path becomes an empty path.
  HistoryEntry e = make_history_entry(when, channel_label, counts.total, counts.delivered, counts.failed,
                                      report_path.value_or(std::filesystem::path()));
  e.unconfirmed = counts.may_have_gone;
  e.not_reached = counts.not_reached;
  // Excluded and repeats are summed: 3 excluded and 2 repeats give skipped 5.
  e.skipped = counts.excluded + counts.repeats;
  return e;
}

core::Result<std::vector<HistoryEntry>> parse_history(std::string_view json_text) {
  OSTREL_TRY(const auto doc, core::parse_json_unique_keys(json_text));
  if (!doc.is_array()) return core::make_error(fmt::format("expected an array, found {}", doc.type_name()));
  std::vector<HistoryEntry> out;
  out.reserve(doc.size());
  for (size_t i = 0; i < doc.size(); ++i) {
    auto e = parse_entry(doc[i]);
    // Numbering is 1-based, so a bad object at index 0 is reported as "entry 1".
    if (!e) return std::move(e).error().context(fmt::format("entry {}", i + 1));
    out.push_back(std::move(e).value());
  }
  return out;
}

std::string history_to_json(const std::vector<HistoryEntry>& entries) {
  Json doc = Json::array();
  for (const auto& e : entries) {
    Json o = Json::object();
    o["date"] = e.date;
    o["messenger"] = e.messenger;
    o["total"] = e.total;
    o["sent"] = e.sent;
    o["failed"] = e.failed;
    o["report_path"] = e.report_path;
    for (const auto& [key, value] : {std::pair{"unconfirmed", e.unconfirmed}, std::pair{"not_reached", e.not_reached},
                                     std::pair{"skipped", e.skipped}})
      if (value != 0) o[key] = value;
    if (!e.run.empty()) o["run"] = e.run;
    doc.push_back(std::move(o));
  }
  return core::dump_json_pretty(doc);
}

std::vector<HistoryEntry> load_history_file(const std::filesystem::path& path) {
  auto bytes = core::read_file_bytes(path);
  if (!bytes) return {};
  // A read failure and a parse failure both give an empty list, so a broken file shows as no
  // history.
  return parse_history(*bytes).value_or({});
}

core::Status push_history_entry(const std::filesystem::path& path, HistoryEntry entry) {
  std::vector<HistoryEntry> entries;
  if (auto bytes = core::read_file_bytes(path)) {
    auto parsed = parse_history(*bytes);
    if (parsed) {
      entries = std::move(parsed).value();
    } else {
      // Keep what could not be read rather than overwrite it with the new list.
      auto kept = core::keep_backup(path, *bytes);
      // When the backup cannot be written, nothing is pushed, the unreadable file stays as it was,
      // and the error names the backup path.
      if (!kept) return std::move(kept).error().context(core::path_display(core::backup_path(path)));
    }
  }
  // Duplicates are checked only for a known run, so an entry with an empty run is always added. A
  // repeat returns without writing.
  if (!entry.run.empty() &&
      std::any_of(entries.begin(), entries.end(), [&](const HistoryEntry& e) { return e.run == entry.run; }))
    return {};
  entries.insert(entries.begin(), std::move(entry));
  // Prepending, then cutting, drops the oldest: with 100 stored, the new entry comes first and the
  // last old one is lost.
  if (entries.size() > kHistoryLimit) entries.resize(kHistoryLimit);
  return core::write_file_atomic(path, history_to_json(entries));
}

std::optional<std::filesystem::path> history_report_file(std::string_view report_path,
                                                         const std::filesystem::path& data_dir) {
  if (report_path.empty()) return std::nullopt;
  std::error_code ec;
  // canonical resolves links and "..", and fails for a missing file, so the report and the Reports
  // folder are compared in resolved form.
  const std::filesystem::path file = std::filesystem::canonical(core::path_from_utf8(report_path), ec);
  if (ec || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  const std::string extension = core::ascii_lower(core::path_to_utf8(file.extension()));
  if (extension != ".xlsx" && extension != ".txt") return std::nullopt;
  const std::filesystem::path reports =
      std::filesystem::canonical(data_dir / core::path_from_utf8(core::kReportsDir), ec);
  if (ec) return std::nullopt;
  // The comparison goes component by component. The file lies inside only if every component of
  // Reports matches its leading ones and at least one more remains. For Reports at /d/Reports,
  // /d/Reports/a.xlsx passes, while /d/ReportsX/a.xlsx fails at the last component, where a string
  // prefix would pass. Reports itself fails because nothing remains.
  const auto [inside, file_rest] = std::mismatch(reports.begin(), reports.end(), file.begin(), file.end());
  if (inside != reports.end() || file_rest == file.end()) return std::nullopt;
  return file;
}

const char* history_report_missing(const HistoryEntry& entry) {
  if (entry.report_path.empty()) return kHistoryReportNotWritten;
  const std::string extension =
      core::ascii_lower(core::path_to_utf8(core::path_from_utf8(entry.report_path).extension()));
  if (extension != ".txt") return kHistoryReportGone;
  return entry.sent == 0 ? kHistoryNoSentList : kHistorySentListGone;
}

}  // namespace ostrel::gui::app_files
