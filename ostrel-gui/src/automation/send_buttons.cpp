// The send buttons of WhatsApp Web and Max Web, with their fallbacks.
#include <fmt/format.h>

#include "automation/page_helpers.h"

namespace ostrel::gui::automation {
namespace {

constexpr std::chrono::milliseconds kAfterWhatsAppSend{800};
constexpr std::chrono::milliseconds kAfterMaxSend{900};

// Finds one element and clicks it; true when both worked.
bool find_and_click(WebDriverSession& session, const Locator& locator) {
  auto element = session.find_element(locator);
  return element.ok() && session.click(*element).ok();
}

constexpr std::string_view kSyntheticClickScript =
    "\n"
    "            var evt = document.createEvent('MouseEvents');\n"
    "            evt.initMouseEvent('click', true, true, window, 0, 0, 0, 0, 0, false, false, false, false, 0, null);\n"
    "            arguments[0].dispatchEvent(evt);\n"
    "        ";

}  // namespace

core::Status click_max_send(WebDriverSession& session, core::Pacer& pacing) {
  const Locator tries[] = {
      Locator::xpath("//button[.//use[@href='#icon_send']]"),
      Locator::css(R"(button[aria-label*="Отправить"])"),
      Locator::css(R"(button[aria-label*="отправить"])"),
  };
  for (const Locator& locator : tries) {
    if (find_and_click(session, locator)) {
      pacing.sleep_for(kAfterMaxSend);
      return {};
    }
  }
  return core::make_error("Max: кнопка отправки не найдена (ожидался use#icon_send или aria-label «Отправить»)");
}

core::Status click_send_button(WebDriverSession& session, const std::filesystem::path& data_folder,
                               core::Pacer& pacing) {
  auto selectors = load_selectors(data_folder);
  if (!selectors.ok()) return std::move(selectors).error();

  SelectorList tries = selectors->send_icon;
  tries.push_back(selectors->send_aria_en);
  tries.push_back(selectors->send_aria_ru);
  for (const std::string& selector : tries) {
    if (find_and_click(session, Locator::css(selector))) {
      pacing.sleep_for(kAfterWhatsAppSend);
      return {};
    }
  }

  auto footer = session.find_element(Locator::css("footer"));
  if (!footer.ok()) return core::make_error(fmt::format("footer: {}", footer.error().display()));
  auto buttons = session.find_elements_from(*footer, Locator::css("button"));
  if (!buttons.ok()) return core::make_error(fmt::format("footer buttons: {}", buttons.error().display()));

  for (const ElementRef& button : *buttons) {
    if (!session.find_element_from(button, Locator::css(R"(span[data-icon="send"])")).ok()) continue;
    if (auto clicked = session.click(button); !clicked.ok())
      return core::make_error(fmt::format("click send: {}", clicked.error().display()));
    pacing.sleep_for(kAfterWhatsAppSend);
    return {};
  }

  if (buttons->size() >= 5) {
    auto dispatched = session.execute_script(kSyntheticClickScript, Json::array({element_arg((*buttons)[4])}));
    if (!dispatched.ok()) return core::make_error(fmt::format("js click: {}", dispatched.error().display()));
    pacing.sleep_for(kAfterWhatsAppSend);
    return {};
  }
  return core::make_error("Кнопка «Отправить» не найдена — обновите selectors.json");
}

}  // namespace ostrel::gui::automation
