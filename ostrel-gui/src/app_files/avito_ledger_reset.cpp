#include "app_files/avito_ledger_reset.h"

#include <fmt/format.h>

#include "app_files/app_file_texts.h"
#include "core/avito.h"
#include "core/file_io.h"
#include "core/send_tally.h"

namespace ostrel::gui::app_files {

std::filesystem::path avito_ledger_path(const std::filesystem::path& data_dir) {
  return core::contacted_ledger_path(data_dir);
}

core::Status clear_avito_ledger(const std::filesystem::path& data_dir) {
  const auto path = avito_ledger_path(data_dir);
  (void)core::make_directories(path.parent_path());
  auto ledger = core::ContactedLedger::load(path);
  ledger.keys.clear();
  auto saved = ledger.save();
  if (!saved) {
    const std::string cause = saved.error().display();
    return std::move(saved).error().context(fmt::format(fmt::runtime(kAvitoLedgerClearFailed), cause));
  }
  return core::ok_status();
}

}  // namespace ostrel::gui::app_files
