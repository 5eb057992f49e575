// Small operations on the open page that the broadcast and Avito loops share.
// They keep no state, never read the stop or pause flags, and wait only through core::Pacer.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "automation/selectors.h"
#include "automation/send_press.h"
#include "automation/webdriver/session.h"
#include "core/pacer.h"
#include "core/result.h"

namespace ostrel::gui::automation {

// All elements of the first selector that finds any; a failed lookup counts as none.
std::vector<ElementRef> find_all_any(WebDriverSession& session, const SelectorList& selectors);

// The first element found inside `parent` by the selectors in order.
std::optional<ElementRef> find_within_any(WebDriverSession& session, const ElementRef& parent,
                                          const SelectorList& selectors);

// True when any selector finds an element in the page.
bool any_element_exists(WebDriverSession& session, const SelectorList& selectors);

// The number of elements of the first selector that finds any (counts are never added).
std::size_t count_incoming(WebDriverSession& session, const SelectorList& selectors);

// Focuses the element, selects and deletes its content, then inserts `text` by execCommand.
core::Status insert_text_js(WebDriverSession& session, const ElementRef& element, std::string_view text);

// Writes `text` into the Max Web editor (max_editor of the data folder's selectors.json);
// does not wait for it.
core::Status type_max_message(WebDriverSession& session, const std::filesystem::path& data_folder,
                              std::string_view text);

// Presses the Max Web send button: the icon button, then the aria-label buttons. An error
// means nothing was sent.
core::Result<SendPress> click_max_send(WebDriverSession& session, const std::filesystem::path& data_folder,
                                       core::Pacer& pacing);

// Presses the WhatsApp Web send button, from the data folder's selectors file down to the
// footer's buttons. An error means nothing was sent.
core::Result<SendPress> click_send_button(WebDriverSession& session, const std::filesystem::path& data_folder,
                                          core::Pacer& pacing);

// Looks for the "OK" button of the messenger's popup for a number that cannot be used,
// up to 16 times 400 ms apart, and clicks it. Never fails.
bool detect_invalid_phone_ok_button(WebDriverSession& session, core::Pacer& pacing);

// Scrolls the element to the centre of the view and moves the pointer onto it.
core::Status hover_element(WebDriverSession& session, const ElementRef& element);

}  // namespace ostrel::gui::automation
