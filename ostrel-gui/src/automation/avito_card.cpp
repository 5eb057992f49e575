// Writing to the seller of one listing card through the site's message dialog.
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "automation/avito_steps.h"
#include "automation/send_press.h"
#include "automation/webdriver/keys.h"

namespace ostrel::gui::automation {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kAfterSend{1200};

// The first of the buttons whose box lies within the card's box on the screen (a pixel of
// slack for fractional layouts); none when the script fails.
std::optional<ElementRef> first_within(WebDriverSession& session, const ElementRef& card,
                                       const std::vector<ElementRef>& buttons) {
  static constexpr std::string_view kScript =
      "var c = arguments[0].getBoundingClientRect();"
      "for (var i = 0; i < arguments[1].length; i++) {"
      "  var b = arguments[1][i].getBoundingClientRect();"
      "  if (b.width > 0 && b.height > 0 && b.left >= c.left - 1 && b.top >= c.top - 1 &&"
      "      b.right <= c.right + 1 && b.bottom <= c.bottom + 1) return i;"
      "}"
      "return -1;";
  Json list = Json::array();
  for (const ElementRef& button : buttons) list.push_back(element_arg(button));
  auto found = session.execute_script(kScript, Json::array({element_arg(card), std::move(list)}));
  if (!found.ok() || !found->is_number_integer()) return std::nullopt;
  const auto index = found->get<std::int64_t>();
  if (index < 0 || static_cast<std::uint64_t>(index) >= buttons.size()) return std::nullopt;
  return buttons[static_cast<size_t>(index)];
}

// The card's write button: one inside the card, else one elsewhere on the page that belongs to
// the card: drawn within its box, or the single button that appeared since the hover (a floating
// panel). A button of another card is never taken.
std::optional<ElementRef> find_write_button(WebDriverSession& session, const ElementRef& card,
                                            const SelectorFile& selectors, const std::vector<ElementRef>& before) {
  if (auto inside = find_within_any(session, card, selectors.avito_write_button)) return inside;
  const std::vector<ElementRef> anywhere = find_all_any(session, selectors.avito_write_button);
  if (anywhere.empty()) return std::nullopt;
  if (auto within = first_within(session, card, anywhere)) return within;
  std::vector<ElementRef> appeared;
  for (const ElementRef& button : anywhere)
    if (std::find(before.begin(), before.end(), button) == before.end()) appeared.push_back(button);
  if (appeared.size() == 1) return appeared.front();
  return std::nullopt;
}

std::optional<ElementRef> first_of(WebDriverSession& session, const SelectorList& selectors) {
  auto found = find_all_any(session, selectors);
  if (found.empty()) return std::nullopt;
  return found.front();
}

}  // namespace

core::Result<SendPress> write_to_card(WebDriverSession& session, const ElementRef& card, const SelectorFile& selectors,
                                      std::string_view text, core::Pacer& pacing) {
  const std::vector<ElementRef> before = find_all_any(session, selectors.avito_write_button);
  if (auto hovered = hover_element(session, card); !hovered.ok())
    return core::make_error(fmt::format("наведение: {}", hovered.error().display()));

  std::optional<ElementRef> button;
  for (int i = 0; i < 8 && !button; ++i) {
    button = find_write_button(session, card, selectors, before);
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

  // The send button, else Enter in the box (the site's own fallback). A press that may have
  // sent is judged by the box and never followed by another.
  SendPresser presser(session, kAfterSend, pacing, [&] { return field_state(session, *box); });
  std::optional<SendPress> pressed;
  if (const auto send = first_of(session, selectors.avito_send)) pressed = presser.press(session.click(*send));
  if (!pressed) pressed = presser.press(session.send_keys(*box, keys::kEnter));

  (void)session.perform_actions(key_presses(keys::kEscape));
  pacing.sleep_for(milliseconds(400));
  if (!pressed) return core::make_error(fmt::format("отправка: {}", *presser.refused()));
  return *pressed;
}

}  // namespace ostrel::gui::automation
