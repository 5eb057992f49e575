#include "core/send_tally.h"

#include <fmt/format.h>

#include <system_error>

#include "core/avito.h"
#include "core/daily.h"
#include "core/file_io.h"

namespace ostrel::core {

std::filesystem::path contacted_ledger_path(const std::filesystem::path& data_dir) {
  return data_dir / "Avito" / "contacted.json";
}

std::string date_text(const LocalTime& at) { return fmt::format("{:04}-{:02}-{:02}", at.year, at.month, at.day); }

void count_send(const std::filesystem::path& counter_file, std::string_view today) {
  DailyCounter::add(counter_file, 1, today);
}

void remember_contacted(const std::filesystem::path& ledger_file, std::string_view link) {
  if (normalize_key(link).empty()) return;
  // A ledger that is there but cannot be read is never replaced by one of this key alone.
  auto ledger = ContactedLedger::read(ledger_file);
  if (!ledger.ok()) return;
  (void)make_directories(ledger_file.parent_path());
  (void)ledger->insert_and_save(link);
}

}  // namespace ostrel::core
