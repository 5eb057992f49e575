// The note a messenger broadcast or an e-mail campaign leaves in the data folder while it runs:
// data folder/running_broadcast.json or running_email.json, written at the start and removed
// at the end. One found at start-up is a run that was cut off (a crash, a kill, a power cut);
// its per-send files tell how far it got.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "core/run_files.h"
#include "core/work_line.h"

namespace ostrel::gui::app_files {

struct RunMarker {
  std::string label;          // as in the history: "WhatsApp", "Telegram", "Max", "Email"
  std::string started;        // local time, "%d.%m.%Y %H:%M"
  uint64_t total = 0;         // recipients of the run
  std::string success_lines;  // the per-send files, UTF-8 paths
  std::string reject_lines;
  // The run's line before and after each recipient, and where the file of everyone written to
  // is made from them; empty in a marker of a version that kept no such lines.
  std::string progress_lines;
  std::string written_to;
  // The earlier runs of the line of work this run continues, oldest first (empty: the run begins
  // its line); none in a marker of a version that kept no such list.
  std::optional<std::vector<core::WorkLineRun>> line_runs;
  // The exclusion file this run took, UTF-8; empty: none.
  std::string exclusions;
  // Set as the run's end begins: its moment ("%d.%m.%Y %H:%M", as the history dates it) and the
  // report workbook and reject list it writes, UTF-8 paths; empty while the run goes.
  std::string ended;
  std::string report;
  std::string reject_list;
  // The run's line of work once nobody of it is left: kept here as the line's file is removed, so
  // that until the marker goes a start finds whom the line reached and left out.
  std::optional<core::WorkLine> finished_line;
  // The line's file that a start found it could not read (display path) and what that start
  // said of it: kept here as that file is removed, so a start after a kill tells the same again.
  std::string line_lost;
  std::string line_lost_told;

  bool operator==(const RunMarker&) const = default;
};

// The marker of a kind of run; none for Avito, whose ledger keeps each seller as it goes.
std::optional<std::filesystem::path> run_marker_path(const std::filesystem::path& data_dir, core::RunKind kind);

// Writes the marker whole (through a temporary file and a rename).
core::Status write_run_marker(const std::filesystem::path& path, const RunMarker& marker);

// The marker at the path, or why the file there cannot be read as one.
core::Result<RunMarker> read_run_marker(const std::filesystem::path& path);

// The run's key in the history: the file name of its per-recipient lines, UTF-8 (unique to the
// run: no two runs name their files alike); empty for a marker without such lines.
std::string run_key(const RunMarker& marker);

// How far a cut-off run got: the lines its per-send files hold.
struct RunReach {
  uint64_t sent = 0;
  uint64_t not_sent = 0;
};
RunReach run_reach(const RunMarker& marker);

}  // namespace ostrel::gui::app_files
