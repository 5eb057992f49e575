// Pressing a send control when the driver's answer can be lost: whether the message went is
// then read from the page, and a press the page cannot account for is never repeated.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "automation/selectors.h"
#include "automation/send_outcome.h"
#include "automation/webdriver/session.h"
#include "core/pacer.h"
#include "core/result.h"

namespace ostrel::gui::automation {

// The record's comment for a press that may have sent the message without the page showing it;
// it ends in core::kNotRetriedMark.
inline constexpr std::string_view kSendNotConfirmed =
    "нажатие «Отправить» не подтвердилось — сообщение могло уйти, повтор не делался";

// A press that sent the message, or one that may have and must not be repeated.
enum class SendPress { Sent, Unconfirmed };

// What the page shows after a press whose answer was lost.
enum class PageSays { Sent, NotSent, CannotTell };

// The message box after a press: empty means the page sent its text, text means it did not;
// a box that cannot be read cannot tell.
PageSays box_state(WebDriverSession& session, const ElementRef& box);
// The same for the first box found by `boxes`; none found cannot tell.
PageSays box_state(WebDriverSession& session, const SelectorList& boxes);
// A form field (textarea, input) after a press: its value empty means sent.
PageSays field_state(WebDriverSession& session, const ElementRef& field);

// The outcome of a press that answered `answer`. A success waits `after` and is Sent. A
// failure that may still have acted waits `after` too and asks the page: Sent, or the failure
// when the page shows the message unsent, or Unconfirmed when it cannot tell. Any other
// failure is returned as it is: nothing was sent and the caller may press another control.
core::Result<SendPress> judge_press(core::Status answer, std::chrono::milliseconds after, core::Pacer& pacing,
                                    const std::function<PageSays()>& page);

// Presses the controls of one send in turn until one sends or may have sent (judge_press with
// `page`). The last refusal of a control that was found is kept, so that "not found" is said
// only when none was.
class SendPresser {
 public:
  SendPresser(WebDriverSession& session, std::chrono::milliseconds after, core::Pacer& pacing,
              std::function<PageSays()> page);

  // The first element of `locator` pressed; none when there is none or it did not send.
  std::optional<SendPress> find_and_press(const Locator& locator);
  // The press of a control that was found, given the command's answer; none when it did not send.
  std::optional<SendPress> press(core::Status answer);

  // The display text of the last press that did not send.
  const std::optional<std::string>& refused() const { return refused_; }

 private:
  WebDriverSession& session_;
  std::chrono::milliseconds after_;
  core::Pacer& pacing_;
  std::function<PageSays()> page_;
  std::optional<std::string> refused_;
};

// The attempt's outcome after a press: Sent, Unconfirmed, or Temporary with the failure after
// `failure_prefix` ("Ошибка отправки: ").
SendOutcome outcome_of(const core::Result<SendPress>& pressed, std::string_view failure_prefix);

}  // namespace ostrel::gui::automation
