/*
 * Reads the day counters and the Avito ledger for the launchers and for the start. The launchers
 * get a value or an error that keeps the run from starting. The start gets one notice line per
 * unreadable file.
 */
#include "app/tally_files.h"

#include <fmt/format.h>

#include "app_files/avito_ledger_reset.h"
#include "core/backup_copy.h"
#include "core/daily.h"
#include "core/fs_path.h"
#include "core/run_files.h"

namespace ostrel::gui::app {
namespace {

// The order here is the order of the counter notices.
constexpr RunKind kKinds[] = {RunKind::Broadcast, RunKind::Email, RunKind::Avito};

std::string ledger_unreadable(const std::filesystem::path& path, const core::Error& why) {
  return fmt::format("Авито: журнал «уже писали» {} не читается ({})", core::path_display(path), why.display());
}

std::string counter_unreadable(const std::filesystem::path& path, const core::Error& why) {
  return fmt::format("Счётчик отправок за день {} не читается ({})", core::path_display(path), why.display());
}

// Which runs a counter holds back: "запуски {} с дневным лимитом".
const char* runs_of(RunKind kind) {
  switch (kind) {
    case RunKind::Broadcast:
      return "рассылок в мессенджеры";
    case RunKind::Email:
      return "email-рассылок";
    case RunKind::Avito:
      return "Авито";
  }
  // Reached only for a value outside the listed enumerators.
  return "";
}

}  // namespace

core::Result<core::ContactedLedger> avito_ledger_for_run(const std::filesystem::path& data_dir) {
  const std::filesystem::path path = app_files::avito_ledger_path(data_dir);
  auto ledger = core::ContactedLedger::read(path);
  // A readable ledger is returned as it is; an unreadable one becomes an error, so the run never
  // starts from an empty ledger.
  if (ledger.ok()) return ledger;
  return core::make_error(fmt::format(
      "{}. Запуск не начат: иначе продавцам из него написали бы снова. Исправьте файл ({}) или очистите журнал "
      "кнопкой «Очистить журнал».",
      ledger_unreadable(path, ledger.error()), core::keep_backup_told(path)));
}

core::Result<uint32_t> counted_today(const std::filesystem::path& data_dir, RunKind kind, core::SystemTime now,
                                     uint32_t daily_limit) {
  const std::filesystem::path path = core::counter_file(data_dir, kind);
  auto counter = core::DailyCounter::read(path, core::date_text(now));
  // Each counter is read for today's date text. A readable counter gives its count. An unreadable
  // one blocks the run only when a limit is set: with limit 0 it counts 0, with limit 50 the
  // result is the error below.
  if (counter.ok()) return counter->count;
  if (daily_limit == 0) return 0u;
  return core::make_error(
      fmt::format("{}. Запуск не начат: без него дневной лимит не проверить. Исправьте или удалите файл ({}).",
                  counter_unreadable(path, counter.error()), core::keep_backup_told(path)));
}

std::vector<std::string> damaged_tally_notices(const std::filesystem::path& data_dir, core::SystemTime now) {
  std::vector<std::string> notices;
  for (const RunKind kind : kKinds) {
    const std::filesystem::path path = core::counter_file(data_dir, kind);
    // The read here is the same one counted_today makes, so the start names exactly the counters
    // that would block a limited run.
    auto counter = core::DailyCounter::read(path, core::date_text(now));
    // Readable counters add no line.
    if (counter.ok()) continue;
    notices.push_back(
        fmt::format("{}; {}. Пока он не исправлен или не удалён, запуски {} с дневным лимитом не начнутся.",
                    counter_unreadable(path, counter.error()), core::keep_backup_told(path), runs_of(kind)));
  }
  const std::filesystem::path ledger_path = app_files::avito_ledger_path(data_dir);
  auto ledger = core::ContactedLedger::read(ledger_path);
  // The ledger line, if any, follows the counter lines, so the list holds at most four notices.
  if (!ledger.ok()) {
    notices.push_back(fmt::format("{}; {}. Запуск Авито не начнётся, пока файл не исправлен или журнал не очищен.",
                                  ledger_unreadable(ledger_path, ledger.error()), core::keep_backup_told(ledger_path)));
  }
  return notices;
}

}  // namespace ostrel::gui::app
