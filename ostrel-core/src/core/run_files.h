// Every file a run writes in the data folder, named in one place: the lines added as each
// send ends, the day counter and the Avito ledger kept with each send, and the report
// workbook and reject list of its end. The folders are made here too.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace ostrel::core {

enum class RunKind { Broadcast, Avito, Email };

// The files a run adds to while it runs.
struct RunFiles {
  std::filesystem::path success_lines;  // one line per send that went; none for Avito
  std::filesystem::path reject_lines;   // one line per send that did not
  std::filesystem::path counter;        // the day counter of the kind
  std::filesystem::path ledger;         // the sellers written to; Avito only
  // A line before each recipient is written to and one with its outcome (core/run_progress.h),
  // in Logs; none for Avito.
  std::filesystem::path progress_lines;
  // Made from `progress_lines` when the run was cut off: everyone who was or may have been
  // written to, one a line, for the exclusion file of the next run.
  std::filesystem::path written_to;

  bool operator==(const RunFiles&) const = default;
};

// The files of a run started with `run_stamp` ("%d_%m_%Y_%H_%M_").
RunFiles run_files(const std::filesystem::path& data_dir, RunKind kind, std::string_view run_stamp);

// The same files with the folder of each made: what a run's entry point hands its loop. The
// error names the folder that could not be made.
Result<RunFiles> make_run_files(const std::filesystem::path& data_dir, RunKind kind, std::string_view run_stamp);

// The day counter of a kind: daily.toml, daily_avito.toml, daily_email.toml.
std::filesystem::path counter_file(const std::filesystem::path& data_dir, RunKind kind);

// The files of a run's end.
struct RunOutputPaths {
  std::filesystem::path report;  // Reports/{prefix}{stamp}{suffix}.xlsx
  std::filesystem::path reject;  // Reject/{prefix}{stamp}{suffix}.txt
};

// The two paths for a run that ended at `stamp` ("%d_%m_%Y_%H_%M"). The names have minute
// resolution, so the suffix is empty when neither file exists yet and otherwise "_2", "_3", … :
// the first one for which neither exists, so a second run ending in the same minute keeps the
// first run's files.
RunOutputPaths end_of_run_paths(const std::filesystem::path& data_dir, RunKind kind, std::string_view stamp);

// The cause with the path it happened at, in one display text: "{path}: {cause}".
Error at_path(const std::filesystem::path& path, const Error& cause);

// Whether the file can be written where it is: its folder made, a file created beside it and
// removed, and an existing file opened for writing (its content untouched). The error names
// the path.
Status check_writable(const std::filesystem::path& file);

// check_writable for every file of the run that is kept across runs (the day counter and the
// ledger) and for the folders of its per-send lines.
Status check_run_files(const RunFiles& files);

}  // namespace ostrel::core
