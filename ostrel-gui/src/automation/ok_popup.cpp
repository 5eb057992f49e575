#include "automation/ok_popup.h"

#include <string_view>

#include "core/unicode_text.h"

namespace ostrel::gui::automation {
namespace {

constexpr int kAttempts = 16;
constexpr std::chrono::milliseconds kBetweenAttempts{400};

bool is_ok_text(std::string_view text) {
  if (text.size() != 2) return false;
  return (text[0] == 'o' || text[0] == 'O') && (text[1] == 'k' || text[1] == 'K');
}

// Clicks the first element of the selector whose text reads "ok"; true when one did.
bool click_ok_among(WebDriverSession& session, const char* selector) {
  auto elements = session.find_elements(Locator::css(selector));
  if (!elements.ok()) return false;
  for (const ElementRef& element : *elements) {
    auto text = session.element_text(element);
    if (!text.ok() || !is_ok_text(core::trim_unicode(*text))) continue;
    (void)session.click(element);
    return true;
  }
  return false;
}

}  // namespace

bool detect_invalid_phone_ok_button(WebDriverSession& session, core::Pacer& pacing) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (click_ok_among(session, R"(div[role="button"])") || click_ok_among(session, "button")) return true;
    pacing.sleep_for(kBetweenAttempts);
  }
  return false;
}

}  // namespace ostrel::gui::automation
