// Writing to the seller of one listing card through the site's message dialog.
#include <fmt/format.h>

#include "automation/avito_steps.h"
#include "automation/webdriver/keys.h"

namespace ostrel::gui::automation {
namespace {

using std::chrono::milliseconds;

std::optional<ElementRef> find_write_button(WebDriverSession& session, const ElementRef& card,
                                            const SelectorFile& selectors) {
  if (auto inside = find_within_any(session, card, selectors.avito_write_button)) return inside;
  auto anywhere = find_all_any(session, selectors.avito_write_button);
  if (anywhere.empty()) return std::nullopt;
  return anywhere.front();
}

std::optional<ElementRef> first_of(WebDriverSession& session, const SelectorList& selectors) {
  auto found = find_all_any(session, selectors);
  if (found.empty()) return std::nullopt;
  return found.front();
}

}  // namespace

core::Status write_to_card(WebDriverSession& session, const ElementRef& card, const SelectorFile& selectors,
                           std::string_view text, core::Pacer& pacing) {
  if (auto hovered = hover_element(session, card); !hovered.ok())
    return core::make_error(fmt::format("наведение: {}", hovered.error().display()));

  std::optional<ElementRef> button;
  for (int i = 0; i < 8 && !button; ++i) {
    button = find_write_button(session, card, selectors);
    if (!button) pacing.sleep_for(milliseconds(400));
  }
  if (!button) return core::make_error("кнопка «Написать» не найдена (наведение/селектор)");
  if (!session.click(*button).ok())
    (void)session.execute_script("arguments[0].click();", Json::array({element_arg(*button)}));

  std::optional<ElementRef> box;
  for (int i = 0; i < 12 && !box; ++i) {
    box = first_of(session, selectors.avito_message_box);
    if (!box) pacing.sleep_for(milliseconds(500));
  }
  if (!box) return core::make_error("поле ввода сообщения не появилось");

  if (auto typed = insert_text_js(session, *box, text); !typed.ok())
    return core::make_error(fmt::format("ввод текста: {}", typed.error().display()));

  const auto send = first_of(session, selectors.avito_send);
  if (!send || !session.click(*send).ok()) (void)session.send_keys(*box, keys::kEnter);

  pacing.sleep_for(milliseconds(1200));
  (void)session.perform_actions(key_presses(keys::kEscape));
  pacing.sleep_for(milliseconds(400));
  return {};
}

}  // namespace ostrel::gui::automation
