#include "app_files/run_marker.h"

#include "app_files/json_fields.h"
#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/json_strict.h"
#include "core/text_lines.h"

namespace ostrel::gui::app_files {
namespace {

using Json = nlohmann::ordered_json;

// A marker names files the program wrote; one that is larger was not written by it.
constexpr size_t kMaxMarkerBytes = 64 * 1024;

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

}  // namespace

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
  return core::write_file_atomic(path, core::dump_json_pretty(o));
}

std::optional<RunMarker> read_run_marker(const std::filesystem::path& path) {
  auto bytes = core::read_file_bytes(path);
  if (!bytes || bytes->size() > kMaxMarkerBytes) return std::nullopt;
  auto doc = core::parse_json_unique_keys(*bytes);
  if (!doc || !doc->is_object()) return std::nullopt;
  const auto label = json_fields::text(*doc, "label");
  const auto started = json_fields::text(*doc, "started");
  const auto total = json_fields::unsigned64(*doc, "total");
  const auto success = json_fields::text(*doc, "success_lines");
  const auto reject = json_fields::text(*doc, "reject_lines");
  if (!label || !*label || !started || !*started || !total || !*total || !success || !*success || !reject || !*reject)
    return std::nullopt;
  return RunMarker{**label, **started, **total, **success, **reject};
}

RunReach run_reach(const RunMarker& marker) {
  return {line_count(marker.success_lines), line_count(marker.reject_lines)};
}

}  // namespace ostrel::gui::app_files
