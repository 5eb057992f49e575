// A line of work: a run of a kind (messengers or e-mail) and the runs that continue it (the retry
// of its rest), kept in the data folder until its rest is sent or a new run of the kind begins. It
// holds everyone the line took, each once by identity, with what became of them, and the run
// going now, so a start after a kill, a restart or the next day knows whom the line reached,
// whom it left out and whom it has yet to reach.
//
// The file, UTF-8 with LF line ends:
//   velisto-work-line 1
//   label\t{label}          as in the history
//   started\t{started}      the line's first run, "%d.%m.%Y %H:%M"
//   user_names\t{0|1}       whether user names are people (Telegram)
//   full_numbers\t{0|1}     whether every digit of a number counts (the full-number mode the line
//                          began in; a file without it was written before the line kept it)
//   progress\t{path}        the per-recipient lines of the run going now; empty between runs
//   run\t{started}\t{path}\t{exclusions}   one per run of the line, oldest first: its start, its
//                          per-recipient lines and the exclusion file it took (none: empty)
//   person\t{outcome code}\t{identity}\t{recipient as the run used it}   one per person
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record_outcome.h"
#include "core/result.h"

namespace ostrel::core {

struct WorkLinePerson {
  std::string identity;
  std::string recipient;
  RecordOutcome outcome = RecordOutcome::NotReached;

  bool operator==(const WorkLinePerson&) const = default;
};

// One run of a line: when it started ("%d.%m.%Y %H:%M"), its per-recipient lines and the
// exclusion file it took (UTF-8 paths; empty: none).
struct WorkLineRun {
  std::string started;
  std::string progress_lines;
  std::string exclusions;

  bool operator==(const WorkLineRun&) const = default;
};

struct WorkLine {
  std::string label;
  std::string started;
  bool user_names = false;
  // Who a number is, decided once for the whole line: a run that continues it under another
  // full-number setting still finds its people.
  std::optional<bool> full_numbers;
  std::string progress_lines;
  std::vector<WorkLineRun> runs;
  std::vector<WorkLinePerson> people;

  // What became of a person. A person reached (delivered or may have gone) stays reached and one
  // the exclusion file left out stays so unless reached; a repeat changes nobody already taken.
  // New people join at the end, in the order given.
  void take(const std::vector<WorkLinePerson>& taken);
  // Joins the entries that `identity` makes one person (the full-number setting now in force may
  // join what the line's own kept apart): an entry still to be reached takes the outcome of an
  // entry of that person the line left out or reached, left out first. True when one changed.
  bool join_people(const std::function<std::string(std::string_view recipient)>& identity);
  // The recipients the line has yet to reach (failed or not reached), in the order first taken,
  // and how many of them were not reached.
  std::vector<std::string> rest() const;
  uint64_t rest_not_reached() const;
  // The identities the line must not write to again: everyone reached or who may have been, and
  // everyone an exclusion file left out. With `spellings`, each recipient spelt otherwise than its
  // identity follows it, so that the list reads back as the same people under either full-number
  // setting.
  std::vector<std::string> not_to_write(bool spellings = false) const;
  uint64_t count(RecordOutcome outcome) const;
  // Whether the run whose per-recipient lines are at `run_progress_lines` is of this line: the
  // run going now or one of its runs.
  bool holds_run(std::string_view run_progress_lines) const;

  bool operator==(const WorkLine&) const = default;
};

// Who `recipient` is in the line: an e-mail line's address identity, or the number or user
// name under the line's own rules (`full_numbers` when the line has none of its own).
std::string line_identity(const WorkLine& line, bool email, std::string_view recipient, bool full_numbers);

// Every person's identity is its own recipient's under the line's rules; the first that is not
// is damage, told with both. A line that does not keep its full-number mode
// takes the one every person fits (`full_numbers` first) and keeps it from now on.
Status check_line_people(WorkLine& line, bool email, bool full_numbers);

// The file of a kind's line: data folder/"work_line_broadcast.txt" or "work_line_email.txt".
std::filesystem::path work_line_path(const std::filesystem::path& data_dir, bool email);

// The line as its file holds it, and back.
std::string work_line_text(const WorkLine& line);
Result<WorkLine> parse_work_line(std::string_view bytes);

// Writes the line whole (through a temporary file and a rename).
Status write_work_line(const std::filesystem::path& path, const WorkLine& line);

// The line at the path; an error for a file that is not one (a missing file is an error too:
// the caller tells a missing file from a damaged one).
Result<WorkLine> read_work_line(const std::filesystem::path& path);

}  // namespace ostrel::core
