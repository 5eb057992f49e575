// Lookups in the open page by ordered selector lists, shared by the broadcast and Avito steps.
// A failed lookup counts as none.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "automation/selectors.h"
#include "automation/webdriver/session.h"
#include "core/result.h"

namespace ostrel::gui::automation {

// The first element found by the selectors in order; when none is, the last lookup's error.
core::Result<ElementRef> find_first_any(WebDriverSession& session, const SelectorList& selectors);

// All elements of the first selector that finds any.
std::vector<ElementRef> find_all_any(WebDriverSession& session, const SelectorList& selectors);

// The first element found inside `parent` by the selectors in order.
std::optional<ElementRef> find_within_any(WebDriverSession& session, const ElementRef& parent,
                                          const SelectorList& selectors);

// True when any selector finds an element in the page.
bool any_element_exists(WebDriverSession& session, const SelectorList& selectors);

// The number of elements of the first selector that finds any (counts are never added).
std::size_t count_incoming(WebDriverSession& session, const SelectorList& selectors);

}  // namespace ostrel::gui::automation
