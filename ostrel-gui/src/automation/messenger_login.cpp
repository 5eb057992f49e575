#include "automation/messenger_login.h"

#include <fmt/format.h>

#include "automation/messenger_sites.h"
#include "automation/page_helpers.h"

namespace ostrel::gui::automation {
namespace {

constexpr int kChecks = 600;
constexpr int kLineEvery = 20;
constexpr std::chrono::milliseconds kBetweenChecks{1000};

struct LoginTexts {
  std::string page;
  SelectorList SelectorFile::*markers;
  std::string_view waiting;
  std::string_view active;
  std::string_view timeout;
  std::string_view stopped;
};

core::Status wait_ready(const LoginTexts& t, WebDriverSession& session, const std::atomic<bool>& stop,
                        const JournalSink& journal, const std::filesystem::path& data_folder,
                        const RunDependencies& env) {
  if (auto opened = session.navigate(t.page); !opened.ok()) {
    if (stop.load()) return core::make_error(std::string(t.stopped));
    return core::make_error(fmt::format("goto {}: {}", url_host(t.page), opened.error().display()));
  }
  OSTREL_TRY(const SelectorFile selectors, load_selectors(data_folder));
  core::Pacer& pacing = env.pace();
  for (int i = 0;; ++i) {
    if (i >= kChecks) return core::make_error(std::string(t.timeout));
    if (stop.load()) return core::make_error(std::string(t.stopped));
    if (any_element_exists(session, selectors.*t.markers)) {
      journal(std::string(t.active));
      return {};
    }
    pacing.sleep_for(kBetweenChecks);
    if (i != 0 && i % kLineEvery == 0) journal(fmt::format(fmt::runtime(t.waiting), i));
  }
}

}  // namespace

core::Status wait_whatsapp_ready(WebDriverSession& session, const std::atomic<bool>& stop, const JournalSink& journal,
                                 const std::filesystem::path& data_folder, const RunDependencies& env) {
  return wait_ready({env.sites.whatsapp + "/", &SelectorFile::logged_in, "Ожидание сканирования QR… (~{} с)",
                     "WhatsApp Web: сессия активна (список чатов найден).", "Таймаут ожидания входа (10 мин)",
                     "Остановлено пользователем до входа в WhatsApp"},
                    session, stop, journal, data_folder, env);
}

core::Status wait_max_ready(WebDriverSession& session, const std::atomic<bool>& stop, const JournalSink& journal,
                            const std::filesystem::path& data_folder, const RunDependencies& env) {
  return wait_ready(
      {env.sites.max + "/", &SelectorFile::max_logged_in,
       "Ожидание входа Max Web (отсканируйте QR в браузере)… (~{} с)", "Max Web: сессия активна (основной интерфейс).",
       "Таймаут ожидания входа Max Web (10 мин)", "Остановлено пользователем до входа в Max Web"},
      session, stop, journal, data_folder, env);
}

core::Status wait_telegram_ready(WebDriverSession& session, const std::atomic<bool>& stop, const JournalSink& journal,
                                 const std::filesystem::path& data_folder, const RunDependencies& env) {
  return wait_ready({env.sites.telegram + "/k/", &SelectorFile::tg_logged_in,
                     "Ожидание входа Telegram (отсканируйте QR в браузере)… (~{} с)",
                     "Telegram Web: сессия активна (список чатов найден).", "Таймаут ожидания входа Telegram (10 мин)",
                     "Остановлено пользователем до входа в Telegram"},
                    session, stop, journal, data_folder, env);
}

core::Status wait_messenger_ready(core::MessengerKind messenger, WebDriverSession& session,
                                  const std::atomic<bool>& stop, const JournalSink& journal,
                                  const std::filesystem::path& data_folder, const RunDependencies& env) {
  switch (messenger) {
    case core::MessengerKind::Max:
      return wait_max_ready(session, stop, journal, data_folder, env);
    case core::MessengerKind::Telegram:
      return wait_telegram_ready(session, stop, journal, data_folder, env);
    case core::MessengerKind::WhatsApp:
      break;
  }
  return wait_whatsapp_ready(session, stop, journal, data_folder, env);
}

}  // namespace ostrel::gui::automation
