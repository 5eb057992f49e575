// Text into editors and the pointer over elements, shared by the broadcast and Avito steps.
// They wait for nothing.
#pragma once

#include <string_view>

#include "automation/webdriver/session.h"
#include "core/result.h"

namespace ostrel::gui::automation {

// Focuses the element, selects and deletes its content, then inserts `text` by execCommand.
core::Status insert_text_js(WebDriverSession& session, const ElementRef& element, std::string_view text);

// Scrolls the element to the centre of the view and moves the pointer onto it.
core::Status hover_element(WebDriverSession& session, const ElementRef& element);

}  // namespace ostrel::gui::automation
