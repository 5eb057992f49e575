// Opening the category and waiting for the user to log in to the site.
#include <fmt/format.h>

#include "automation/avito_steps.h"

namespace ostrel::gui::automation {

core::Status wait_avito_ready(WebDriverSession& session, const SelectorFile& selectors, std::string_view category_url,
                              const std::atomic<bool>& stop, JournalSink& journal, core::Pacer& pacing) {
  // When navigation fails after a stop, the stop is reported instead of the navigation error.
  constexpr std::string_view kStopped = "Остановлено пользователем до входа в Авито";
  if (auto opened = session.navigate(category_url); !opened.ok()) {
    if (stop.load()) return core::make_error(std::string(kStopped));
    return core::make_error(fmt::format("Не удалось открыть ссылку категории Авито: {}", opened.error().display()));
  }
  // The stop is checked before each look for the logged-in marker, with a one-second sleep between
  // looks.
  for (int i = 0; i < 600; ++i) {
    if (stop.load()) return core::make_error(std::string(kStopped));
    if (any_element_exists(session, selectors.avito_logged_in)) {
      journal("Авито: вы авторизованы — сессия сохранена, начинаем.");
      return {};
    }
    pacing.sleep_for(std::chrono::seconds(1));
    // The login prompt is journalled after the first sleep and then every 20 tries.
    if (i % 20 == 0)
      journal(
          "Войдите в Авито в открывшемся браузере и подождите — как только авторизуетесь, рассылка начнётся "
          "автоматически…");
  }
  // Reached only after 600 looks that found no logged-in marker.
  return core::make_error("Таймаут ожидания входа в Авито (10 мин). Войдите и запустите снова.");
}

}  // namespace ostrel::gui::automation
