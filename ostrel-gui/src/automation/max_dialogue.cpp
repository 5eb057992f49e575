// Max Web: one recipient through the contact search of the main page.
#include <fmt/format.h>

#include "automation/messenger_dialogues.h"
#include "automation/messenger_sites.h"
#include "automation/page_helpers.h"
#include "automation/webdriver/keys.h"
#include "core/phone.h"

namespace ostrel::gui::automation {
namespace {

using namespace std::chrono_literals;

constexpr auto kAfterOpen = 800ms;
constexpr auto kAfterQuery = 1600ms;
constexpr auto kAfterEnter = 1500ms;
constexpr int kEditorPasses = 60;
constexpr auto kEditorSleep = 500ms;

}  // namespace

core::Status max_open_chat_via_search(WebDriverSession& session, const std::filesystem::path& data_folder,
                                      std::string_view query, core::Pacer& pacing) {
  OSTREL_TRY(const SelectorFile selectors, load_selectors(data_folder));
  std::optional<ElementRef> box;
  for (const auto& selector : selectors.max_search_input) {
    auto found = session.find_element(Locator::css(selector));
    if (found.ok()) {
      box = std::move(found).value();
      break;
    }
  }
  if (!box) return core::make_error("Max: не найдено поле поиска контактов");
  if (auto r = session.click(*box); !r.ok())
    return core::make_error(fmt::format("клик по поиску: {}", r.error().display()));
  (void)session.send_keys(*box, keys::kSelectAll);
  (void)session.send_keys(*box, keys::kDelete);
  if (auto r = session.send_keys(*box, query); !r.ok())
    return core::make_error(fmt::format("ввод в поиск: {}", r.error().display()));
  pacing.sleep_for(kAfterQuery);
  if (auto r = session.send_keys(*box, keys::kEnter); !r.ok())
    return core::make_error(fmt::format("Enter по результату поиска: {}", r.error().display()));
  pacing.sleep_for(kAfterEnter);
  return {};
}

core::Status wait_max_compose_ready(WebDriverSession& session, const std::filesystem::path& data_folder,
                                    core::Pacer& pacing) {
  OSTREL_TRY(const SelectorFile selectors, load_selectors(data_folder));
  for (int pass = 0; pass < kEditorPasses; ++pass) {
    if (any_element_exists(session, selectors.max_editor)) return {};
    pacing.sleep_for(kEditorSleep);
  }
  return core::make_error("Max: не появилось поле ввода сообщения (Lexical)");
}

core::Result<SendOutcome> send_one_max(WebDriverSession& session, const BroadcastParams& params,
                                       const BroadcastItem& item, const std::filesystem::path& data_folder,
                                       const RunDependencies& env) {
  core::Pacer& pacing = env.pace();
  const auto number = core::normalize_phone(item.phone, params.vip_full_number_mode);
  if (!number) return SendOutcome::invalid("Некорректный номер");
  const std::string query =
      core::build_max_phone_search_query(*number, params.country_code, params.vip_full_number_mode);
  if (auto opened = session.navigate(env.sites.max); !opened.ok())
    return core::make_error(fmt::format("goto {}: {}", url_host(env.sites.max), opened.error().display()));
  pacing.sleep_for(kAfterOpen);
  if (auto found = max_open_chat_via_search(session, data_folder, query, pacing); !found.ok())
    return SendOutcome::temporary(fmt::format("Чат/поиск: {}", found.error().display()));
  if (detect_invalid_phone_ok_button(session, pacing)) return SendOutcome::invalid("Нет в Max / ошибка номера");
  if (!wait_max_compose_ready(session, data_folder, pacing).ok())
    return SendOutcome::temporary("Таймаут интерфейса чата Max");
  if (params.check_only) return SendOutcome::check_only("Только проверка (Max)");
  if (auto typed = type_max_message(session, data_folder, item.text); !typed.ok())
    return SendOutcome::temporary(fmt::format("Ввод текста: {}", typed.error().display()));
  return outcome_of(click_max_send(session, data_folder, pacing), "Ошибка отправки: ");
}

}  // namespace ostrel::gui::automation
