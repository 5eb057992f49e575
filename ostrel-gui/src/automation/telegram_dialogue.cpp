// Telegram Web: one recipient through the resolve link in the client's address hash.
#include <algorithm>

#include <fmt/format.h>

#include "automation/messenger_dialogues.h"
#include "automation/page_input.h"
#include "automation/webdriver/keys.h"
#include "core/file_io.h"
#include "core/pacer.h"
#include "core/percent_encoding.h"
#include "core/phone.h"
#include "core/recipient_identity.h"
#include "core/send_window.h"
#include "core/unicode_text.h"

namespace ostrel::gui::automation {
namespace {

using namespace std::chrono_literals;

constexpr auto kAfterOpen = 2000ms;
constexpr int kChatPasses = 30;
constexpr auto kChatSleep = 1000ms;
constexpr auto kBeforeSend = 400ms;
constexpr auto kAfterSend = 900ms;
constexpr std::string_view kNotices = ".toast, .popup-description, .error-message";
constexpr std::string_view kNotFoundPhrases[] = {"не найден", "not found", "no telegram", "does not exist"};

// Every editor element in the page now: a new recipient's chat is built from new elements,
// so an editor among these still belongs to the chat open before the navigation.
std::vector<ElementRef> editors_in_page(WebDriverSession& session, const SelectorList& tg_editor) {
  std::vector<ElementRef> out;
  for (const auto& selector : tg_editor) {
    auto found = session.find_elements(Locator::css(selector));
    if (found.ok()) out.insert(out.end(), found->begin(), found->end());
  }
  return out;
}

// The first editor found by the selectors in order that is not one of `previous`.
std::optional<ElementRef> new_editor(WebDriverSession& session, const SelectorList& tg_editor,
                                     const std::vector<ElementRef>& previous) {
  for (const auto& selector : tg_editor) {
    auto found = session.find_elements(Locator::css(selector));
    if (!found.ok()) continue;
    for (const auto& element : *found)
      if (std::find(previous.begin(), previous.end(), element) == previous.end()) return element;
  }
  return std::nullopt;
}

bool shows_not_found(WebDriverSession& session) {
  auto notices = session.find_elements(Locator::css(std::string(kNotices)));
  if (!notices.ok()) return false;
  for (const auto& notice : *notices) {
    auto text = session.element_text(notice);
    if (!text.ok()) continue;
    const std::string lower = core::to_lower_unicode(*text);
    for (const auto phrase : kNotFoundPhrases)
      if (lower.find(phrase) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

// Clicks the first send button that takes the click, else presses Enter in the editor. The
// editor, which the page empties when it sends, tells a press whose answer was lost.
core::Result<SendPress> telegram_send(WebDriverSession& session, const SelectorList& tg_send, const ElementRef& editor,
                                      std::chrono::milliseconds after, core::Pacer& pacing,
                                      std::string_view enter_error) {
  const auto page = [&] { return box_state(session, editor); };
  for (const auto& selector : tg_send) {
    auto button = session.find_element(Locator::css(selector));
    if (!button.ok()) continue;
    if (auto pressed = judge_press(session.click(*button), after, pacing, page); pressed.ok()) return *pressed;
  }
  auto pressed = judge_press(session.send_keys(editor, keys::kEnter), after, pacing, page);
  if (!pressed.ok()) return core::make_error(fmt::format(fmt::runtime(enter_error), pressed.error().display()));
  return *pressed;
}

core::Result<SendOutcome> send_one_telegram(WebDriverSession& session, const BroadcastItem& item,
                                            const BroadcastRun& run) {
  const BroadcastParams& params = run.params;
  const SelectorFile& selectors = run.selectors;
  core::Pacer& pacing = run.pacing();
  std::string link;
  const std::string entry = core::trim_unicode(item.phone);
  // A t.me/ link names the user it points to; a link to a phone's chat, the number.
  const auto linked = core::telegram_link_name(entry);
  if (core::is_telegram_username(entry) && !core::phone_link_number(entry)) {
    std::string name(linked.value_or(entry));
    name.erase(0, name.find_first_not_of('@') == std::string::npos ? name.size() : name.find_first_not_of('@'));
    if (name.empty()) return SendOutcome::invalid("Пустой юзернейм");
    link = "tg://resolve?domain=" + name;
  } else {
    const auto number = core::entry_phone_number(item.phone, params.vip_full_number_mode);
    if (!number) return SendOutcome::invalid("Некорректный номер");
    link = "tg://resolve?phone=" +
           core::build_whatsapp_phone_param(*number, params.country_code, params.vip_full_number_mode);
  }

  // Only the hash changes between recipients, so the page is not reloaded and the previous
  // chat's editor can stay until the new chat is drawn: remember it so it is never typed into.
  const std::vector<ElementRef> previous = editors_in_page(session, selectors.tg_editor);

  if (auto opened = session.navigate(run.sites().telegram + "/k/#?tgaddr=" + core::percent_encode(link)); !opened.ok())
    return core::make_error(fmt::format("goto telegram resolve: {}", opened.error().display()));
  pacing.sleep_for(kAfterOpen);

  std::optional<ElementRef> editor;
  for (int pass = 0; pass < kChatPasses && !editor; ++pass) {
    editor = new_editor(session, selectors.tg_editor, previous);
    if (editor) break;
    if (shows_not_found(session)) return SendOutcome::invalid("Нет в Telegram / номер скрыт");
    pacing.sleep_for(kChatSleep);
  }
  if (!editor)
    return SendOutcome::temporary("Таймаут интерфейса чата Telegram (номер может быть скрыт настройками приватности)");
  if (params.check_only) return SendOutcome::check_only("Только проверка (Telegram)");
  if (auto typed = insert_text_js(session, *editor, item.text); !typed.ok())
    return SendOutcome::temporary(fmt::format("Ввод текста: {}", typed.error().display()));
  pacing.sleep_for(kBeforeSend);
  return outcome_of(telegram_send(session, selectors.tg_send, *editor, kAfterSend, pacing, "{}"), "Ошибка отправки: ");
}

}  // namespace ostrel::gui::automation
