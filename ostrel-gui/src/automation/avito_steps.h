// The steps of an Avito run on the open site: the login wait, writing to one listing card and
// the address of a result page.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "automation/page_input.h"
#include "automation/page_lookups.h"
#include "automation/run_params.h"
#include "automation/selectors.h"
#include "automation/send_press.h"
#include "automation/webdriver/session.h"
#include "core/pacer.h"
#include "core/result.h"

namespace ostrel::gui::automation {

// Opens the category link and waits, one try a second for up to 600 tries, until the site
// shows the logged-in marker. Fails when the link cannot be opened, on stop or on time-out.
core::Status wait_avito_ready(WebDriverSession& session, const SelectorFile& selectors, std::string_view category_url,
                              const std::atomic<bool>& stop, JournalSink& journal, core::Pacer& pacing);

// Writes `text` to the seller of `card` through the site's dialog: hover, write button, message
// box, send, Escape. Unconfirmed: the send may have gone and must not be repeated. The error's
// text is the reason the card failed; nothing was sent.
core::Result<SendPress> write_to_card(WebDriverSession& session, const ElementRef& card, const SelectorFile& selectors,
                                      std::string_view text, core::Pacer& pacing);

// The category link with its "p" parameter replaced by `page` (other parameters kept in order).
std::string avito_page_url(std::string_view category_url, std::uint32_t page);

}  // namespace ostrel::gui::automation
