#include "automation/send_buttons.h"

#include <fmt/format.h>

namespace ostrel::gui::automation {
namespace {

constexpr std::chrono::milliseconds kAfterWhatsAppSend{800};
constexpr std::chrono::milliseconds kAfterMaxSend{900};

constexpr std::string_view kSyntheticClickScript =
    "\n"
    "            var evt = document.createEvent('MouseEvents');\n"
    "            evt.initMouseEvent('click', true, true, window, 0, 0, 0, 0, 0, false, false, false, false, 0, null);\n"
    "            arguments[0].dispatchEvent(evt);\n"
    "        ";

}  // namespace

core::Result<SendPress> click_max_send(WebDriverSession& session, const SelectorFile& selectors, core::Pacer& pacing) {
  SendPresser presser(session, kAfterMaxSend, pacing, [&] { return box_state(session, selectors.max_editor); });
  const Locator tries[] = {
      Locator::xpath("//button[.//use[@href='#icon_send']]"),
      Locator::css(R"(button[aria-label*="Отправить"])"),
      Locator::css(R"(button[aria-label*="отправить"])"),
  };
  for (const Locator& locator : tries)
    if (auto pressed = presser.find_and_press(locator)) return *pressed;
  if (presser.refused())
    return core::make_error(fmt::format("Max: кнопка отправки не нажалась: {}", *presser.refused()));
  return core::make_error("Max: кнопка отправки не найдена (ожидался use#icon_send или aria-label «Отправить»)");
}

core::Result<SendPress> click_send_button(WebDriverSession& session, const SelectorFile& selectors,
                                          core::Pacer& pacing) {
  SendPresser presser(session, kAfterWhatsAppSend, pacing, [&] { return box_state(session, kWhatsAppComposeBoxes); });

  SelectorList tries = selectors.send_icon;
  tries.push_back(selectors.send_aria_en);
  tries.push_back(selectors.send_aria_ru);
  for (const std::string& selector : tries)
    if (auto pressed = presser.find_and_press(Locator::css(selector))) return *pressed;

  auto footer = session.find_element(Locator::css("footer"));
  if (!footer.ok()) return core::make_error(fmt::format("footer: {}", footer.error().display()));
  auto buttons = session.find_elements_from(*footer, Locator::css("button"));
  if (!buttons.ok()) return core::make_error(fmt::format("footer buttons: {}", buttons.error().display()));

  for (const ElementRef& button : *buttons) {
    if (!session.find_element_from(button, Locator::css(R"(span[data-icon="send"])")).ok()) continue;
    if (auto pressed = presser.press(session.click(button))) return *pressed;
    return core::make_error(fmt::format("click send: {}", *presser.refused()));
  }

  if (buttons->size() >= 5) {
    const Json args = Json::array({element_arg((*buttons)[4])});
    core::Status dispatched;
    if (auto ran = session.execute_script(kSyntheticClickScript, args); !ran.ok()) dispatched = std::move(ran).error();
    if (auto pressed = presser.press(std::move(dispatched))) return *pressed;
    return core::make_error(fmt::format("js click: {}", *presser.refused()));
  }
  if (presser.refused()) return core::make_error(fmt::format("Кнопка «Отправить» не нажалась: {}", *presser.refused()));
  return core::make_error("Кнопка «Отправить» не найдена — обновите selectors.json");
}

}  // namespace ostrel::gui::automation
