/*
 * Waits for the user to log in to the messenger's web page before a broadcast. login_routine picks
 * the wait of the messenger kind. Each wait builds a LoginTexts with the page address, the
 * selector list that marks a logged-in page and the journal texts, then hands it to wait_ready.
 * wait_ready opens the page and checks for the markers once a second until they appear, the run is
 * stopped or the checks run out.
 */
#include "automation/messenger_login.h"

#include <fmt/format.h>

#include "automation/messenger_sites.h"
#include "automation/page_lookups.h"

namespace ostrel::gui::automation {
namespace {

// 600 checks with 1 s sleeps between them: at least 600 s before the timeout, as the 10-minute
// texts say.
constexpr int kChecks = 600;
constexpr int kLineEvery = 20;
constexpr std::chrono::milliseconds kBetweenChecks{1000};

struct LoginTexts {
  std::string page;
  // Which SelectorFile list marks a logged-in page; it is read from run.selectors, so one
  // wait_ready serves all three messengers.
  SelectorList SelectorFile::*markers;
  std::string_view waiting;
  std::string_view active;
  std::string_view timeout;
  std::string_view stopped;
};

core::Status wait_ready(const LoginTexts& t, WebDriverSession& session, const BroadcastRun& run) {
  const std::atomic<bool>& stop = run.context.stop;
  if (auto opened = session.navigate(t.page); !opened.ok()) {
    // A navigation that fails while a stop is raised reports as stopped, not as a page error.
    if (stop.load()) return core::make_error(std::string(t.stopped));
    return core::make_error(fmt::format("goto {}: {}", url_host(t.page), opened.error().display()));
  }
  core::Pacer& pacing = run.pacing();
  for (int i = 0;; ++i) {
    // Each pass checks the limit, then stop, then the markers, so a stop is seen on the next pass
    // after the sleep.
    if (i >= kChecks) return core::make_error(std::string(t.timeout));
    if (stop.load()) return core::make_error(std::string(t.stopped));
    if (any_element_exists(session, run.selectors.*t.markers)) {
      run.context.journal(std::string(t.active));
      return {};
    }
    pacing.sleep_for(kBetweenChecks);
    // The line comes after the sleep, and i = 0 is skipped. Example: at i = 20 the text shows 20,
    // about 20 s in; then 40 and so on.
    if (i != 0 && i % kLineEvery == 0) run.context.journal(fmt::format(fmt::runtime(t.waiting), i));
  }
}

LoginTexts whatsapp_login(const MessengerSites& sites) {
  return {sites.whatsapp + "/",
          &SelectorFile::logged_in,
          "Ожидание сканирования QR… (~{} с)",
          "WhatsApp Web: сессия активна (список чатов найден).",
          "Таймаут ожидания входа (10 мин)",
          "Остановлено пользователем до входа в WhatsApp"};
}

LoginTexts max_login(const MessengerSites& sites) {
  return {sites.max + "/",
          &SelectorFile::max_logged_in,
          "Ожидание входа Max Web (отсканируйте QR в браузере)… (~{} с)",
          "Max Web: сессия активна (основной интерфейс).",
          "Таймаут ожидания входа Max Web (10 мин)",
          "Остановлено пользователем до входа в Max Web"};
}

LoginTexts telegram_login(const MessengerSites& sites) {
  return {sites.telegram + "/k/",
          &SelectorFile::tg_logged_in,
          "Ожидание входа Telegram (отсканируйте QR в браузере)… (~{} с)",
          "Telegram Web: сессия активна (список чатов найден).",
          "Таймаут ожидания входа Telegram (10 мин)",
          "Остановлено пользователем до входа в Telegram"};
}

}  // namespace

core::Status wait_whatsapp_ready(WebDriverSession& session, const BroadcastRun& run) {
  return wait_ready(whatsapp_login(run.sites()), session, run);
}

core::Status wait_max_ready(WebDriverSession& session, const BroadcastRun& run) {
  return wait_ready(max_login(run.sites()), session, run);
}

core::Status wait_telegram_ready(WebDriverSession& session, const BroadcastRun& run) {
  return wait_ready(telegram_login(run.sites()), session, run);
}

// Any value other than Max or Telegram, WhatsApp included, falls through to the WhatsApp wait.
LoginRoutine login_routine(core::MessengerKind messenger) {
  switch (messenger) {
    case core::MessengerKind::Max:
      return wait_max_ready;
    case core::MessengerKind::Telegram:
      return wait_telegram_ready;
    case core::MessengerKind::WhatsApp:
      break;
  }
  return wait_whatsapp_ready;
}

}  // namespace ostrel::gui::automation
