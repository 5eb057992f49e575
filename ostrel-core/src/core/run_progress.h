// The per-recipient lines a messenger broadcast or an e-mail campaign writes as it goes: a line
// before a recipient is written to and one with its outcome after. A run cut off at any moment
// is read back from them: the recipient whose outcome line is missing was in flight and may
// have been written to.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/record_outcome.h"
#include "core/result.h"

namespace ostrel::core {

enum class ProgressStep : uint8_t {
  Begun,        // written before the first attempt
  Delivered,    // the message went
  Checked,      // check-only: the chat opened, nothing sent
  Refused,      // did not go
  MayHaveGone,  // not confirmed: may have gone
  Excluded,     // left out by the exclusion file
};

// "{step word}\t{recipient}": one line of the file, without its line feed.
std::string progress_line(ProgressStep step, std::string_view recipient);

// Appends the step's line to the file (none when the path is empty). The error says which file
// and that the run stops: without the line a run cut off later could not tell of the recipient.
Status append_progress(const std::filesystem::path& file, ProgressStep step, std::string_view recipient);

// What the lines of a run tell.
struct RunProgress {
  uint64_t delivered = 0;      // delivered and checked
  uint64_t may_have_gone = 0;  // not confirmed, and begun with no outcome (in flight at the end)
  uint64_t refused = 0;
  uint64_t excluded = 0;
  // Everyone who was or may have been written to, each once, in the order of the lines.
  std::vector<std::string> written_to;
  // What became of each recipient the lines name, in the order of their first line: delivered,
  // failed (refused), may have gone (begun with no outcome too) or excluded. A chat a check only
  // opened is none of these and is left out.
  struct Outcome {
    std::string recipient;
    RecordOutcome outcome;
  };
  std::vector<Outcome> outcomes;

  uint64_t processed() const { return delivered + may_have_gone + refused + excluded; }
};

// A file the runs wrote holds a line or two per recipient of a list the program takes.
inline constexpr uint64_t kMaxProgressBytes = uint64_t{256} << 20;

// Reads the file back. A last line without its line feed was cut off mid-write and is left
// out; a missing file is a run that wrote nothing; a file past kMaxProgressBytes is an error.
Result<RunProgress> read_run_progress(const std::filesystem::path& file);

// Writes the recipients one a line (through a temporary file and a rename).
Status write_recipient_lines(const std::filesystem::path& file, const std::vector<std::string>& recipients);

}  // namespace ostrel::core
