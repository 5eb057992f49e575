// Text into editors, the pointer over elements.
#include <fmt/format.h>

#include "automation/page_helpers.h"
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

core::Status type_max_message(WebDriverSession& session, const std::filesystem::path& data_folder,
                              std::string_view text) {
  auto selectors = load_selectors(data_folder);
  if (!selectors.ok()) return std::move(selectors).error();
  for (const std::string& selector : selectors->max_editor) {
    auto editor = session.find_element(Locator::css(selector));
    if (editor.ok()) return insert_text_js(session, *editor, text);
  }
  return core::make_error("Max: редактор сообщения не найден");
}

core::Status hover_element(WebDriverSession& session, const ElementRef& element) {
  (void)session.execute_script(R"(arguments[0].scrollIntoView({block: "center", inline: "center"});)",
                               Json::array({element_arg(element)}));
  if (auto moved = session.perform_actions(pointer_move_to(element)); !moved.ok())
    return core::make_error(fmt::format("наведение мыши: {}", moved.error().display()));
  return {};
}

}  // namespace ostrel::gui::automation
