// What a cut-off run and the earlier runs of its line of work still tell from their
// per-recipient lines when the line's own file is lost (it cannot be read at the start).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app_files/run_marker.h"
#include "core/run_progress.h"

namespace ostrel::gui::app {

struct LineFromRuns {
  // Everyone written to, who may have been, or left out by an exclusion file, as the runs listed
  // them, each person once (by `identity`).
  std::vector<std::string> not_to_write;
  uint64_t reached = 0;   // of them, written to or may have been
  uint64_t excluded = 0;  // of them, left out
  // The start of each run whose lines were read, oldest first, the cut-off one last.
  std::vector<std::string> covered;
  // The start of each earlier run whose lines cannot be read.
  std::vector<std::string> unreadable;
  // The exclusion files of the runs that cannot be read now.
  std::vector<std::string> exclusions_unreadable;
  // Whether the marker names the earlier runs (a marker of an older version does not).
  bool runs_known = false;

  // Whether the file made of `not_to_write` holds everyone the line wrote to or left out.
  bool whole() const { return runs_known && unreadable.empty() && exclusions_unreadable.empty(); }
};

// `progress`: the cut-off run's own lines, read already. Each person is one by the identity
// rules of the kind and the settings now (`full_numbers`, `user_names`); everyone the runs'
// exclusion files name is left out again.
LineFromRuns line_from_runs(const app_files::RunMarker& marker, const core::RunProgress& progress, bool email,
                            bool full_numbers, bool user_names);

// The runs by their starts: "запуск {}" or "запуски {}, {} и {}"; with `in`, "в этом запуске"
// for the cut-off run alone or "в запусках …".
std::string runs_named(const std::vector<std::string>& starts, bool in);

}  // namespace ostrel::gui::app
