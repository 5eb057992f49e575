#include "automation/page_lookups.h"

namespace ostrel::gui::automation {

core::Result<ElementRef> find_first_any(WebDriverSession& session, const SelectorList& selectors) {
  core::Error last = core::make_error("no such element: no selector to look for");
  for (const std::string& selector : selectors) {
    auto found = session.find_element(Locator::css(selector));
    if (found.ok()) return std::move(found).value();
    last = std::move(found).error();
  }
  return last;
}

std::vector<ElementRef> find_all_any(WebDriverSession& session, const SelectorList& selectors) {
  for (const std::string& selector : selectors) {
    auto found = session.find_elements(Locator::css(selector));
    if (found.ok() && !found->empty()) return std::move(found).value();
  }
  return {};
}

std::optional<ElementRef> find_within_any(WebDriverSession& session, const ElementRef& parent,
                                          const SelectorList& selectors) {
  for (const std::string& selector : selectors) {
    auto found = session.find_element_from(parent, Locator::css(selector));
    if (found.ok()) return std::move(found).value();
  }
  return std::nullopt;
}

bool any_element_exists(WebDriverSession& session, const SelectorList& selectors) {
  return find_first_any(session, selectors).ok();
}

std::size_t count_incoming(WebDriverSession& session, const SelectorList& selectors) {
  return find_all_any(session, selectors).size();
}

}  // namespace ostrel::gui::automation
