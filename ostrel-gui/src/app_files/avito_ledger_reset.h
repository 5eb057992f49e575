// Emptying the Avito ledger of sellers already written to.
#pragma once

#include <filesystem>

#include "core/result.h"

namespace ostrel::gui::app_files {

// data folder/Avito/contacted.json
std::filesystem::path avito_ledger_path(const std::filesystem::path& data_dir);

// Empties the ledger and writes it back (creating the Avito folder when missing); a ledger
// that cannot be read is first kept as contacted.json.bak. A failed write is an error whose display text is kAvitoLedgerClearFailed with the cause; the file
// on disk then stays as it was.
core::Status clear_avito_ledger(const std::filesystem::path& data_dir);

}  // namespace ostrel::gui::app_files
