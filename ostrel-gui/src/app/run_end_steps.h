// The steps in which the end of a messenger or e-mail run is written, in their order. The run's
// marker goes last but one: until it is gone, a start after a kill tells the run as cut off and
// takes whom it reached from its per-recipient lines, so a kill between any two steps loses
// nothing; what the last step does, the next start does again.
#pragma once

#include <cstdint>
#include <functional>

namespace ostrel::gui::app {

enum class RunEndStep : uint8_t {
  Noted,          // the marker names the end's report and reject list and its moment
  WorkLine,       // the line of work takes the run's records
  Report,         // the report workbook
  RejectList,     // the reject list
  History,        // the history entry
  MarkerRemoved,  // the run's marker removed: the run has ended
  LineSettled,    // the line of work let go of the run's lines, or removed when nobody is left
};

// Told before each step (tests stop a process there); none in the program.
using RunEndSteps = std::function<void(RunEndStep)>;

}  // namespace ostrel::gui::app
