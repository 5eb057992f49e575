// The address of a result page of an Avito category.
#include <fmt/format.h>

#include "automation/avito_steps.h"

namespace ostrel::gui::automation {

std::string avito_page_url(std::string_view category_url, std::uint32_t page) {
  const size_t mark = category_url.find('?');
  const std::string_view base = category_url.substr(0, mark);
  std::string_view query = mark == std::string_view::npos ? std::string_view{} : category_url.substr(mark + 1);
  std::string kept;
  while (true) {
    const size_t amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    // Drops every "p=" parameter and the empty parts left by "&&" or a trailing "&", then appends
    // p last: "cat?p=3&s=104" with page 5 gives "cat?s=104&p=5"; with no query the result is
    // "cat?p=5".
    if (!part.empty() && part.substr(0, 2) != "p=") {
      kept.append(part);
      kept += '&';
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return fmt::format("{}?{}p={}", base, kept, page);
}

}  // namespace ostrel::gui::automation
