#include "automation/send_press.h"

#include "automation/page_lookups.h"
#include "automation/webdriver/command_fate.h"
#include "core/unicode_text.h"

namespace ostrel::gui::automation {

PageSays box_state(WebDriverSession& session, const ElementRef& box) {
  auto text = session.element_text(box);
  if (!text.ok()) return PageSays::CannotTell;
  return core::trim_unicode(*text).empty() ? PageSays::Sent : PageSays::NotSent;
}

PageSays box_state(WebDriverSession& session, const SelectorList& boxes) {
  auto box = find_first_any(session, boxes);
  return box.ok() ? box_state(session, *box) : PageSays::CannotTell;
}

PageSays field_state(WebDriverSession& session, const ElementRef& field) {
  auto value = session.element_property(field, "value");
  if (!value.ok() || !value->is_string()) return PageSays::CannotTell;
  return core::trim_unicode(value->get<std::string>()).empty() ? PageSays::Sent : PageSays::NotSent;
}

core::Result<SendPress> judge_press(core::Status answer, std::chrono::milliseconds after, core::Pacer& pacing,
                                    const std::function<PageSays()>& page) {
  if (answer.ok()) {
    pacing.sleep_for(after);
    return SendPress::Sent;
  }
  if (!may_have_acted(answer.error())) return std::move(answer).error();
  pacing.sleep_for(after);
  switch (page()) {
    case PageSays::Sent:
      return SendPress::Sent;
    case PageSays::NotSent:
      return std::move(answer).error();
    case PageSays::CannotTell:
      break;
  }
  return SendPress::Unconfirmed;
}

SendPresser::SendPresser(WebDriverSession& session, std::chrono::milliseconds after, core::Pacer& pacing,
                         std::function<PageSays()> page)
    : session_(session), after_(after), pacing_(pacing), page_(std::move(page)) {}

std::optional<SendPress> SendPresser::find_and_press(const Locator& locator) {
  auto element = session_.find_element(locator);
  if (!element.ok()) return std::nullopt;
  return press(session_.click(*element));
}

std::optional<SendPress> SendPresser::press(core::Status answer) {
  auto judged = judge_press(std::move(answer), after_, pacing_, page_);
  if (judged.ok()) return *judged;
  refused_ = judged.error().display();
  return std::nullopt;
}

SendOutcome outcome_of(const core::Result<SendPress>& pressed, std::string_view failure_prefix) {
  if (!pressed.ok()) return SendOutcome::temporary(std::string(failure_prefix) + pressed.error().display());
  if (*pressed == SendPress::Unconfirmed) return SendOutcome::unconfirmed(std::string(kSendNotConfirmed));
  return SendOutcome::sent();
}

}  // namespace ostrel::gui::automation
