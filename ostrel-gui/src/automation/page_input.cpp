#include "automation/page_input.h"

#include <fmt/format.h>

#include "automation/webdriver/keys.h"

namespace ostrel::gui::automation {

core::Status insert_text_js(WebDriverSession& session, const ElementRef& element, std::string_view text) {
  if (auto focus = session.click(element); !focus.ok())
    return core::make_error(fmt::format("фокус поля: {}", focus.error().display()));
  (void)session.send_keys(element, keys::kSelectAll);
  (void)session.send_keys(element, keys::kDelete);
  auto inserted = session.execute_script("document.execCommand('insertText', false, arguments[0]);",
                                         Json::array({std::string(text)}));
  if (!inserted.ok())
    return core::make_error(fmt::format("вставка текста (execCommand): {}", inserted.error().display()));
  return {};
}

core::Status hover_element(WebDriverSession& session, const ElementRef& element) {
  (void)session.execute_script(R"(arguments[0].scrollIntoView({block: "center", inline: "center"});)",
                               Json::array({element_arg(element)}));
  if (auto moved = session.perform_actions(pointer_move_to(element)); !moved.ok())
    return core::make_error(fmt::format("наведение мыши: {}", moved.error().display()));
  return {};
}

}  // namespace ostrel::gui::automation
