/*
 * Builds the path of every file a run writes under the data folder from a per-kind table of name
 * prefixes, and makes or probes their folders. names_of picks the prefixes for a RunKind,
 * run_files joins them with the run stamp, make_run_files creates each file's folder before the
 * loop starts, and check_run_files probes that each can be written. end_of_run_paths stands apart:
 * it searches for a numeric suffix so the end-of-run report and reject list land beside earlier
 * ones.
 */
#include "core/run_files.h"

#include <fmt/format.h>

#include <system_error>

#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/paths.h"
#include "core/send_tally.h"

namespace ostrel::core {

Error at_path(const std::filesystem::path& path, const Error& cause);

namespace {

// One row of names per RunKind; an empty success_prefix or progress_prefix makes run_files leave
// the matching paths empty.
struct KindNames {
  std::string_view counter;
  std::string_view success_prefix;       // Reports/{success_prefix}{run stamp}.txt; empty: none
  std::string_view lines_reject_prefix;  // Reject/{lines_reject_prefix}{run stamp}.txt
  std::string_view report_prefix;        // Reports/{report_prefix}{stamp}.xlsx
  std::string_view reject_prefix;        // Reject/{reject_prefix}{stamp}.txt
  std::string_view progress_prefix;      // Logs/{progress_prefix}{run stamp}.txt; empty: none
  std::string_view written_prefix;       // Reports/{written_prefix}{run stamp}.txt
};

// The final return is reached only for a value outside the enum and gives all-empty names.
constexpr KindNames names_of(RunKind kind) {
  switch (kind) {
    case RunKind::Broadcast:
      return {kBroadcastCounterFile, "Успешно_",      "Отказы_",    "Рассылка_",
              "Отказы_Рассылка_",    "Ход_рассылки_", "Уже_писали_"};
    case RunKind::Avito:
      // Avito has no success, progress or written-to prefixes, so its RunFiles lacks those three
      // paths and carries the ledger instead.
      return {kAvitoCounterFile, "", "Отказы_avito_", "Авито_", "Отказы_Авито_", "", ""};
    case RunKind::Email:
      return {kEmailCounterFile, "Email_Успешно_", "Email_Отказы_",    "Email_",
              "Отказы_Email_",   "Ход_Email_",     "Email_Уже_писали_"};
  }
  return {};
}

// Every piece goes through path_from_utf8, so the names are built from UTF-8 text: data_dir "D",
// folder Reports, prefix "X_", stamp "S", suffix "_2" and ".xlsx" give D/Reports/X_S_2.xlsx.
std::filesystem::path in_folder(const std::filesystem::path& data_dir, std::string_view folder, std::string_view prefix,
                                std::string_view stamp, std::string_view suffix, std::string_view extension) {
  return data_dir / path_from_utf8(folder) / path_from_utf8(fmt::format("{}{}{}{}", prefix, stamp, suffix, extension));
}

// symlink_status looks at the entry itself, so a dangling symlink counts as taken; a lookup that
// fails with an error counts as free.
bool taken(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
}

// Bounds the suffix search; when every name up to "_10000" is taken, the pair tried last is
// returned.
constexpr int kMaxSuffix = 10000;

// An empty path is a file this kind does not use, so nothing is made; otherwise the parent and its
// ancestors are made, and a failure names the folder.
Status make_folder_of(const std::filesystem::path& file) {
  if (file.empty()) return {};
  const std::filesystem::path folder = file.parent_path();
  if (auto made = make_directories(folder); !made.ok()) return at_path(folder, made.error());
  return {};
}

}  // namespace

Error at_path(const std::filesystem::path& path, const Error& cause) {
  return make_error(fmt::format("{}: {}", path_display(path), cause.display()));
}

std::filesystem::path counter_file(const std::filesystem::path& data_dir, RunKind kind) {
  return data_dir / path_from_utf8(names_of(kind).counter);
}

// written_to depends on progress_prefix, not on written_prefix, so it exists exactly when the
// progress lines do; the counter sits directly in data_dir.
RunFiles run_files(const std::filesystem::path& data_dir, RunKind kind, std::string_view run_stamp) {
  const KindNames names = names_of(kind);
  RunFiles files;
  if (!names.success_prefix.empty())
    files.success_lines = in_folder(data_dir, kReportsDir, names.success_prefix, run_stamp, "", ".txt");
  files.reject_lines = in_folder(data_dir, kRejectDir, names.lines_reject_prefix, run_stamp, "", ".txt");
  files.counter = counter_file(data_dir, kind);
  if (!names.progress_prefix.empty()) {
    files.progress_lines = in_folder(data_dir, kLogsDir, names.progress_prefix, run_stamp, "", ".txt");
    files.written_to = in_folder(data_dir, kReportsDir, names.written_prefix, run_stamp, "", ".txt");
  }
  // Left empty for the other kinds, so make_folder_of and check_run_files skip it.
  if (kind == RunKind::Avito) files.ledger = contacted_ledger_path(data_dir);
  return files;
}

RunOutputPaths end_of_run_paths(const std::filesystem::path& data_dir, RunKind kind, std::string_view stamp) {
  const KindNames names = names_of(kind);
  RunOutputPaths paths;
  // n = 1 tries the bare names; if either file exists, n = 2 tries "_2" for both, and so on. The
  // two are tested as a pair, so report and reject always share one suffix.
  for (int n = 1; n <= kMaxSuffix; ++n) {
    const std::string suffix = n == 1 ? std::string() : fmt::format("_{}", n);
    paths.report = in_folder(data_dir, kReportsDir, names.report_prefix, stamp, suffix, ".xlsx");
    paths.reject = in_folder(data_dir, kRejectDir, names.reject_prefix, stamp, suffix, ".txt");
    if (!taken(paths.report) && !taken(paths.reject)) break;
  }
  return paths;
}

// Empty paths pass through make_folder_of untouched, so Avito's missing lines need no special
// case; the first folder that cannot be made ends the loop.
Result<RunFiles> make_run_files(const std::filesystem::path& data_dir, RunKind kind, std::string_view run_stamp) {
  RunFiles files = run_files(data_dir, kind, run_stamp);
  // The progress lines first: a run whose report folders cannot be made still keeps them.
  for (const std::filesystem::path* file :
       {&files.progress_lines, &files.success_lines, &files.reject_lines, &files.counter, &files.ledger})
    OSTREL_TRY_STATUS(make_folder_of(*file));
  return files;
}

// A directory at the file's place is refused with its own message before any probe. The probe
// created beside the file shows the folder takes new files, and a failure there names the folder.
Status check_writable(const std::filesystem::path& file) {
  OSTREL_TRY_STATUS(make_folder_of(file));
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(file, ec);
  if (!ec && status.type() == std::filesystem::file_type::directory)
    return make_error(fmt::format("{}: на этом месте папка, а не файл", path_display(file)));
  const std::filesystem::path probe = temp_path_beside(file);
  if (auto made = append_file(probe, ""); !made.ok()) return at_path(file.parent_path(), made.error());
  std::filesystem::remove(probe, ec);
  // The status was read before the probe, so only an entry that already existed is opened;
  // appending an empty string leaves its content as it was, and a missing file is never created
  // here.
  if (!ec && status.type() != std::filesystem::file_type::not_found) {
    if (auto opened = append_file(file, ""); !opened.ok()) return at_path(file, opened.error());
  }
  return {};
}

// Empty paths are skipped, such as Avito's success and progress lines and the ledger of the other
// kinds; written_to is not among the files checked.
Status check_run_files(const RunFiles& files) {
  for (const std::filesystem::path* file :
       {&files.counter, &files.ledger, &files.success_lines, &files.reject_lines, &files.progress_lines}) {
    if (file->empty()) continue;
    // The per-send lines are new files: their folder is what must take them.
    const bool kept = file == &files.counter || file == &files.ledger;
    OSTREL_TRY_STATUS(check_writable(kept ? *file : file->parent_path() / ".probe"));
  }
  return {};
}

}  // namespace ostrel::core
