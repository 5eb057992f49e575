/*
 * Builds JSON pieces that session commands send: an element as a script argument, and input
 * sources for Perform Actions. pointer_move_to and key_presses each return a one-item array ready
 * to pass to perform_actions.
 */
#include "automation/webdriver/session.h"

#include "core/utf8.h"

namespace ostrel::gui::automation {

Json element_arg(const ElementRef& element) {
  Json j = Json::object();
  j[std::string(kElementKey)] = element.id;
  return j;
}

Json pointer_move_to(const ElementRef& element) {
  // The origin is the element, and x and y are 0, so the pointer lands at the element's centre. A
  // duration of 0 makes the move instant.
  Json move = {{"type", "pointerMove"}, {"duration", 0}, {"origin", element_arg(element)}, {"x", 0}, {"y", 0}};
  Json source = {{"type", "pointer"},
                 {"id", "mouse"},
                 {"parameters", {{"pointerType", "mouse"}}},
                 {"actions", Json::array({move})}};
  return Json::array({source});
}

Json key_presses(std::string_view keys) {
  Json actions = Json::array();
  size_t i = 0;
  while (i < keys.size()) {
    const size_t start = i;
    // decode_next moves i past one UTF-8 sequence, so each key is a whole code point. Example:
    // "ab" gives a down, a up, b down, b up.
    core::decode_next(keys, i);
    const std::string key(keys.substr(start, i - start));
    actions.push_back({{"type", "keyDown"}, {"value", key}});
    actions.push_back({{"type", "keyUp"}, {"value", key}});
  }
  Json source = {{"type", "key"}, {"id", "keyboard"}, {"actions", actions}};
  return Json::array({source});
}

}  // namespace ostrel::gui::automation
