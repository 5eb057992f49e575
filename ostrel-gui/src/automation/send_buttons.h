// The send buttons of WhatsApp Web and Max Web, with their fallbacks. A press whose answer is
// lost is judged by the message box (send_press.h) and never followed by another press.
#pragma once

#include "automation/selectors.h"
#include "automation/send_press.h"
#include "automation/webdriver/session.h"
#include "core/pacer.h"
#include "core/result.h"

namespace ostrel::gui::automation {

// The WhatsApp compose box, which the page empties when it sends: the chat's own, then any
// text box.
inline const SelectorList kWhatsAppComposeBoxes = {
    R"(div[contenteditable="true"][data-tab="10"])",
    R"(div[contenteditable="true"][role="textbox"])",
};

// Presses the WhatsApp Web send button, from the selectors file's entries down to the footer's
// buttons. An error means nothing was sent.
core::Result<SendPress> click_send_button(WebDriverSession& session, const SelectorFile& selectors,
                                          core::Pacer& pacing);

// Presses the Max Web send button: the icon button, then the aria-label buttons. An error
// means nothing was sent.
core::Result<SendPress> click_max_send(WebDriverSession& session, const SelectorFile& selectors, core::Pacer& pacing);

}  // namespace ostrel::gui::automation
