/*
 * Converts a RunMarker to and from a pretty-printed JSON object on disk, and derives a run's
 * history key and reach from it. The writer always emits the core fields and adds each optional
 * group only when it is set. The reader rejects oversized files, parses with unique keys, requires
 * the text fields and total, and fills absent optional fields with empty text. run_reach counts
 * the non-empty lines of the two per-send files.
 */
#include "app_files/run_marker.h"

#include <fmt/format.h>

#include "app_files/json_fields.h"
#include "core/byte_size_text.h"
#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/json_strict.h"
#include "core/run_progress.h"
#include "core/text_lines.h"

namespace ostrel::gui::app_files {
namespace {

using Json = nlohmann::ordered_json;

// A marker names files the program wrote and may hold a line of work; one that is larger was not
// written by it.
constexpr size_t kMaxMarkerBytes = core::kMaxProgressBytes + 1024 * 1024;
// More runs than a marker of that size holds.
constexpr size_t kMaxLineRuns = 1000;

// An empty path or a file that cannot be read counts as zero lines, so a per-send file that is
// absent reads as nothing reached; only non-empty lines returned by LineReader are counted.
uint64_t line_count(const std::string& path) {
  if (path.empty()) return 0;
  auto bytes = core::read_file_bytes(core::path_from_utf8(path));
  if (!bytes) return 0;
  core::LineReader reader(*bytes);
  uint64_t n = 0;
  for (std::string_view line; reader.next(line);)
    if (!line.empty()) ++n;
  return n;
}

// A missing key and an empty value give the same "<key>: missing" error, so {"label": ""} fails as
// "label: missing"; a value of another type returns json_fields' error unchanged.
core::Result<std::string> required_text(const Json& doc, std::string_view key) {
  OSTREL_TRY(const auto value, json_fields::text(doc, key));
  if (!value || value->empty()) return core::make_error(fmt::format("{}: missing", key));
  return *value;
}

}  // namespace

// Avito, and any kind value outside the listed cases, falls out of the switch to nullopt, meaning
// the run has no marker file.
std::optional<std::filesystem::path> run_marker_path(const std::filesystem::path& data_dir, core::RunKind kind) {
  switch (kind) {
    case core::RunKind::Broadcast:
      return data_dir / "running_broadcast.json";
    case core::RunKind::Email:
      return data_dir / "running_email.json";
    case core::RunKind::Avito:
      break;
  }
  return std::nullopt;
}

core::Status write_run_marker(const std::filesystem::path& path, const RunMarker& marker) {
  Json o = Json::object();
  o["label"] = marker.label;
  o["started"] = marker.started;
  o["total"] = marker.total;
  o["success_lines"] = marker.success_lines;
  o["reject_lines"] = marker.reject_lines;
  o["progress_lines"] = marker.progress_lines;
  o["written_to"] = marker.written_to;
  // The array is written whenever the optional holds, even when it is empty, so a run that begins
  // its line reads back as an empty list and not as none.
  if (marker.line_runs) {
    Json runs = Json::array();
    for (const core::WorkLineRun& run : *marker.line_runs)
      runs.push_back(
          Json{{"started", run.started}, {"progress_lines", run.progress_lines}, {"exclusions", run.exclusions}});
    o["line_runs"] = std::move(runs);
  }
  if (!marker.exclusions.empty()) o["exclusions"] = marker.exclusions;
  // The end moment, report and reject list are written together and only once ended is set; the
  // reader turns any absent one into empty text.
  if (!marker.ended.empty()) {
    o["ended"] = marker.ended;
    o["report"] = marker.report;
    o["reject_list"] = marker.reject_list;
  }
  // Stored as the text of core::work_line_text; read_run_marker turns it back with
  // core::parse_work_line.
  if (marker.finished_line) o["finished_line"] = core::work_line_text(*marker.finished_line);
  // line_lost_told is written only alongside a non-empty line_lost.
  if (!marker.line_lost.empty()) {
    o["line_lost"] = marker.line_lost;
    o["line_lost_told"] = marker.line_lost_told;
  }
  return core::write_file_atomic(path, core::dump_json_pretty(o));
}

core::Result<RunMarker> read_run_marker(const std::filesystem::path& path) {
  const auto too_large = [] {
    return core::make_error(fmt::format("больше {} — это не отметка программы", core::byte_size_text(kMaxMarkerBytes)));
  };
  std::error_code ec;
  // The size is checked before reading so an oversized file is never loaded; if file_size fails
  // the check is skipped and the byte count after reading catches it.
  if (const auto size = std::filesystem::file_size(path, ec); !ec && size > kMaxMarkerBytes) return too_large();
  OSTREL_TRY(const std::string bytes, core::read_file_bytes(path));
  if (bytes.size() > kMaxMarkerBytes) return too_large();
  OSTREL_TRY(const auto doc, core::parse_json_unique_keys(bytes));
  if (!doc.is_object()) return core::make_error(std::string("expected an object, found ") + doc.type_name());
  RunMarker marker;
  OSTREL_TRY(marker.label, required_text(doc, "label"));
  OSTREL_TRY(marker.started, required_text(doc, "started"));
  // A zero total is accepted; only an absent one is an error.
  OSTREL_TRY(const auto total, json_fields::unsigned64(doc, "total"));
  if (!total) return core::make_error("total: missing");
  marker.total = *total;
  OSTREL_TRY(marker.success_lines, required_text(doc, "success_lines"));
  OSTREL_TRY(marker.reject_lines, required_text(doc, "reject_lines"));
  OSTREL_TRY(const auto progress, json_fields::text(doc, "progress_lines"));
  OSTREL_TRY(const auto written, json_fields::text(doc, "written_to"));
  // Both or neither: the file of those written to is made from the lines.
  if (progress.value_or("").empty() != written.value_or("").empty())
    return core::make_error("progress_lines and written_to: one without the other");
  marker.progress_lines = progress.value_or("");
  marker.written_to = written.value_or("");
  if (const auto runs = doc.find("line_runs"); runs != doc.end()) {
    // A non-array, an array of more than kMaxLineRuns entries, or any non-object entry all fail
    // with the same message.
    if (!runs->is_array() || runs->size() > kMaxLineRuns) return core::make_error("line_runs: not a list of runs");
    std::vector<core::WorkLineRun> list;
    for (const Json& run : *runs) {
      if (!run.is_object()) return core::make_error("line_runs: not a list of runs");
      // Each run needs non-empty started and progress_lines; a missing exclusions becomes empty
      // text.
      OSTREL_TRY(const std::string started, required_text(run, "started"));
      OSTREL_TRY(const std::string progress, required_text(run, "progress_lines"));
      OSTREL_TRY(const auto exclusions, json_fields::text(run, "exclusions"));
      list.push_back({started, progress, exclusions.value_or("")});
    }
    marker.line_runs = std::move(list);
  }
  OSTREL_TRY(const auto exclusions, json_fields::text(doc, "exclusions"));
  marker.exclusions = exclusions.value_or("");
  OSTREL_TRY(const auto ended, json_fields::text(doc, "ended"));
  OSTREL_TRY(const auto report, json_fields::text(doc, "report"));
  OSTREL_TRY(const auto reject_list, json_fields::text(doc, "reject_list"));
  marker.ended = ended.value_or("");
  marker.report = report.value_or("");
  marker.reject_list = reject_list.value_or("");
  OSTREL_TRY(const auto finished_line, json_fields::text(doc, "finished_line"));
  // A present key, even with empty text, must parse as a work line; the parse error gets
  // "finished_line" as context.
  if (finished_line) {
    auto line = core::parse_work_line(*finished_line);
    if (!line.ok()) return std::move(line).error().context("finished_line");
    marker.finished_line = std::move(line).value();
  }
  OSTREL_TRY(const auto line_lost, json_fields::text(doc, "line_lost"));
  marker.line_lost = line_lost.value_or("");
  OSTREL_TRY(const auto line_lost_told, json_fields::text(doc, "line_lost_told"));
  marker.line_lost_told = line_lost_told.value_or("");
  return marker;
}

// The file name of progress_lines, so "runs/abc.lines" gives "abc.lines"; a marker without lines
// gives empty text.
std::string run_key(const RunMarker& marker) {
  if (marker.progress_lines.empty()) return {};
  return core::path_to_utf8(core::path_from_utf8(marker.progress_lines).filename());
}

// sent counts the success file's lines and not_sent the reject file's.
RunReach run_reach(const RunMarker& marker) {
  return {line_count(marker.success_lines), line_count(marker.reject_lines)};
}

}  // namespace ostrel::gui::app_files
