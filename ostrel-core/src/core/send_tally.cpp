/*
 * Implements the saves made at each send: the day counter through DailyCounter and the Avito
 * ledger through ContactedLedger, with the failures that must end a run wrapped in the texts
 * below. Each ledger call reads the whole file, changes one key and saves it again, so nothing is
 * held between calls.
 */
#include "core/send_tally.h"

#include <fmt/format.h>

#include <system_error>

#include "core/avito.h"
#include "core/daily.h"
#include "core/file_io.h"
#include "core/run_files.h"

namespace ostrel::core {
namespace {

constexpr const char* kCounterLost =
    "Счётчик отправок за день не сохранён ({}). Отправка остановлена: без счётчика дневной лимит не соблюсти.";
constexpr const char* kLedgerLost =
    "Авито: журнал «уже писали» не сохранён ({}). Отправка остановлена: иначе этому продавцу написали бы снова.";

}  // namespace

std::filesystem::path contacted_ledger_path(const std::filesystem::path& data_dir) {
  return data_dir / "Avito" / "contacted.json";
}

// Fields are zero-padded: year 7, month 3, day 5 give "0007-03-05".
std::string date_text(const LocalTime& at) { return fmt::format("{:04}-{:02}-{:02}", at.year, at.month, at.day); }

Status count_send(const std::filesystem::path& counter_file, std::string_view today) {
  if (auto added = DailyCounter::add(counter_file, 1, today); !added.ok())
    return make_error(fmt::format(kCounterLost, added.error().display()));
  return {};
}

// The error is returned without the stop text, since a failed take back does not end the run.
Status uncount_send(const std::filesystem::path& counter_file, std::string_view day) {
  return DailyCounter::take_back(counter_file, 1, day);
}

Result<bool> remember_contacted(const std::filesystem::path& ledger_file, std::string_view link) {
  const std::string key = normalize_key(link);
  // A link whose normal form is empty answers false without reading the file.
  if (key.empty()) return false;
  auto ledger = ContactedLedger::read(ledger_file);
  if (!ledger.ok()) return make_error(fmt::format(kLedgerLost, at_path(ledger_file, ledger.error()).display()));
  // A key already there answers false without writing.
  if (!ledger->keys.insert(key).second) return false;
  Status saved = make_directories(ledger_file.parent_path());
  if (saved.ok()) saved = ledger->save();
  if (!saved.ok()) return make_error(fmt::format(kLedgerLost, at_path(ledger_file, saved.error()).display()));
  return true;
}

// A read error is returned as it is; a key not there leaves the file unwritten.
Status forget_contacted(const std::filesystem::path& ledger_file, std::string_view link) {
  OSTREL_TRY(ContactedLedger ledger, ContactedLedger::read(ledger_file));
  if (ledger.keys.erase(normalize_key(link)) == 0) return {};
  return ledger.save();
}

}  // namespace ostrel::core
