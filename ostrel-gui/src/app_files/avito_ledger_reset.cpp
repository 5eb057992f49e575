/*
 * Resets the Avito ledger to an empty one on disk. An unreadable file is copied first, and the
 * reset stops if that copy fails. Errors carry kAvitoLedgerClearFailed with their cause.
 */
#include "app_files/avito_ledger_reset.h"

#include <fmt/format.h>

#include "app_files/app_file_texts.h"
#include "core/avito.h"
#include "core/backup_copy.h"
#include "core/file_io.h"
#include "core/send_tally.h"

namespace ostrel::gui::app_files {

std::filesystem::path avito_ledger_path(const std::filesystem::path& data_dir) {
  return core::contacted_ledger_path(data_dir);
}

core::Status clear_avito_ledger(const std::filesystem::path& data_dir) {
  const auto path = avito_ledger_path(data_dir);
  (void)core::make_directories(path.parent_path());
  // A ledger that cannot be read is emptied only once its copy is kept.
  if (!core::ContactedLedger::read(path).ok()) {
    // A failed copy returns before the write, so the unreadable file is left untouched.
    if (auto kept = core::keep_backup_of(path); !kept.ok()) {
      // The cause is taken before the error is moved into context.
      const std::string cause = kept.error().display();
      return std::move(kept).error().context(fmt::format(fmt::runtime(kAvitoLedgerClearFailed), cause));
    }
  }
  // A ledger at the same path with no entries.
  const core::ContactedLedger ledger{path, {}};
  auto saved = ledger.save();
  if (!saved) {
    const std::string cause = saved.error().display();
    return std::move(saved).error().context(fmt::format(fmt::runtime(kAvitoLedgerClearFailed), cause));
  }
  return core::ok_status();
}

}  // namespace ostrel::gui::app_files
