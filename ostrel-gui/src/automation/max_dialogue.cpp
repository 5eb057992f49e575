// Max Web: one recipient through the contact search of the main page.
#include <fmt/format.h>

#include "automation/messenger_dialogues.h"
#include "automation/messenger_sites.h"
#include "automation/ok_popup.h"
#include "automation/page_input.h"
#include "automation/page_lookups.h"
#include "automation/send_buttons.h"
#include "automation/webdriver/keys.h"
#include "core/phone.h"
#include "core/recipient_identity.h"

namespace ostrel::gui::automation {
namespace {

using namespace std::chrono_literals;

// Fixed waits after opening the page, after typing the query and after Enter, all taken through
// the run's pacer.
constexpr auto kAfterOpen = 800ms;
constexpr auto kAfterQuery = 1600ms;
constexpr auto kAfterEnter = 1500ms;
// The editor is checked up to 60 times, 500 ms apart: about 30 s of sleeping before the wait gives
// up.
constexpr int kEditorPasses = 60;
constexpr auto kEditorSleep = 500ms;

}  // namespace

// Select-all and Delete clear any leftover query; their errors are ignored. Enter opens the first
// search result, and nothing here checks that a chat opened: send_one_max checks the popup and the
// editor next.
core::Status max_open_chat_via_search(WebDriverSession& session, const SelectorFile& selectors, std::string_view query,
                                      core::Pacer& pacing) {
  const auto box = find_first_any(session, selectors.max_search_input);
  if (!box.ok()) return core::make_error("Max: не найдено поле поиска контактов");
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

core::Status wait_max_compose_ready(WebDriverSession& session, const SelectorFile& selectors, core::Pacer& pacing) {
  // Each pass checks first and sleeps only if no editor was found, so an editor already shown
  // returns at once.
  for (int pass = 0; pass < kEditorPasses; ++pass) {
    if (any_element_exists(session, selectors.max_editor)) return {};
    pacing.sleep_for(kEditorSleep);
  }
  return core::make_error("Max: не появилось поле ввода сообщения (Lexical)");
}

core::Status type_max_message(WebDriverSession& session, const SelectorFile& selectors, std::string_view text) {
  const auto editor = find_first_any(session, selectors.max_editor);
  if (!editor.ok()) return core::make_error("Max: редактор сообщения не найден");
  return insert_text_js(session, *editor, text);
}

// Only a failed navigation is an error, which ends the run. Search, editor and typing failures
// become Temporary, which the loop retries once. A bad number or the invalid-number popup becomes
// Invalid.
core::Result<SendOutcome> send_one_max(WebDriverSession& session, const BroadcastItem& item, const BroadcastRun& run) {
  const BroadcastParams& params = run.params;
  const std::string& site = run.sites().max;
  core::Pacer& pacing = run.pacing();
  const auto number = core::entry_phone_number(item.phone, params.vip_full_number_mode);
  // An entry that gives no number is refused before the page is touched.
  if (!number) return SendOutcome::invalid("Некорректный номер");
  const std::string query =
      core::build_max_phone_search_query(*number, params.country_code, params.vip_full_number_mode);
  if (auto opened = session.navigate(site); !opened.ok())
    return core::make_error(fmt::format("goto {}: {}", url_host(site), opened.error().display()));
  pacing.sleep_for(kAfterOpen);
  if (auto found = max_open_chat_via_search(session, run.selectors, query, pacing); !found.ok())
    return SendOutcome::temporary(fmt::format("Чат/поиск: {}", found.error().display()));
  if (detect_invalid_phone_ok_button(session, pacing)) return SendOutcome::invalid("Нет в Max / ошибка номера");
  if (!wait_max_compose_ready(session, run.selectors, pacing).ok())
    return SendOutcome::temporary("Таймаут интерфейса чата Max");
  // A check-only run stops once the editor has appeared, before any text is typed.
  if (params.check_only) return SendOutcome::check_only("Только проверка (Max)");
  if (auto typed = type_max_message(session, run.selectors, item.text); !typed.ok())
    return SendOutcome::temporary(fmt::format("Ввод текста: {}", typed.error().display()));
  return outcome_of(click_max_send(session, run.selectors, pacing), "Ошибка отправки: ");
}

}  // namespace ostrel::gui::automation
