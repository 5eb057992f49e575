// The day counters and the Avito ledger as the start and the launchers read them: a file that
// is there but cannot be read is kept as its ".bak", said so, and never taken as empty by a
// run that depends on it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/run_output_paths.h"
#include "core/avito.h"
#include "core/result.h"
#include "core/time_format.h"

namespace ostrel::gui::app {

// The ledger an Avito run starts from, or why no Avito run may start: the ledger file is there
// but cannot be read, so every seller in it would be written to again.
core::Result<core::ContactedLedger> avito_ledger_for_run(const std::filesystem::path& data_dir);

// Today's count of the kind's counter for a run with this daily limit, or why the run may not
// start: a limit is set and the counter cannot be read. Without a limit a counter that cannot
// be read counts 0 (the counter keeps its copy when it is next written).
core::Result<uint32_t> counted_today(const std::filesystem::path& data_dir, RunKind kind, core::SystemTime now,
                                     uint32_t daily_limit);

// At start: one line for each counter or ledger file that cannot be read, each kept as its ".bak".
std::vector<std::string> damaged_tally_notices(const std::filesystem::path& data_dir, core::SystemTime now);

}  // namespace ostrel::gui::app
