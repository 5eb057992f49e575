// The steps in which a run's start, its end and the start's telling of a run cut off write the
// data folder, in their order. In each the run's marker (app_files/run_marker.h) is the last
// thing removed: until it is gone, a start after a kill finds the whole story and tells it, and
// every step before can be done again with the same result; once it is gone, nothing is left to
// tell.
#pragma once

#include <cstdint>
#include <functional>

namespace ostrel::gui::app {

// A messenger or e-mail run begins.
enum class RunStartStep : uint8_t {
  Marker,    // the run's marker, naming its lines and the runs of the line it continues
  WorkLine,  // the line of work takes the run; its worker starts after
};

// A run ends (Avito: the ledger, the report, the reject list and the history entry).
enum class RunEndStep : uint8_t {
  Noted,          // the marker names the end's report, reject list and moment, and holds the
                  // line of work when nobody of it is left
  WorkLine,       // the line takes the run's records, or is removed when nobody is left
  Ledger,         // Avito: the sellers written to
  Report,         // the report workbook
  RejectList,     // the reject list
  History,        // the history entry, once per run
  MarkerRemoved,  // the run's marker removed: the run has ended
};

// A start tells of a messenger or e-mail run cut off.
enum class StartUpStep : uint8_t {
  LineLost,        // the marker notes that the line's file cannot be read (kept aside already)
  LineFolded,      // the line takes the cut-off run's per-recipient lines
  LineHandedOver,  // a line with nobody left kept in the marker
  LineRemoved,     // that line's file, or the one that cannot be read, removed
  Advice,          // the file of everyone not to write to again
  History,         // the history entry, once per run
  MarkerRemoved,   // the marker removed: the run is told
};

// Told before each step (tests stop a process there); none in the program.
using RunStartSteps = std::function<void(RunStartStep)>;
using RunEndSteps = std::function<void(RunEndStep)>;
using StartUpSteps = std::function<void(StartUpStep)>;

}  // namespace ostrel::gui::app
