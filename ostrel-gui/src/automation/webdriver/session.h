// A browser session of a W3C WebDriver server: the commands the engine sends to the page.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.h"

namespace ostrel::gui::automation {

// JSON the client sends: members keep the order in which they were set.
using Json = nlohmann::ordered_json;
// JSON the driver answers: members found in logarithmic time however many an object holds.
using AnswerJson = nlohmann::json;

// The key under which W3C WebDriver carries an element reference.
inline constexpr std::string_view kElementKey = "element-6066-11e4-a52e-4f735466cecf";

// A web element reference as the driver hands it out.
struct ElementRef {
  std::string id;
  bool operator==(const ElementRef&) const = default;
};

// A locator: a CSS selector or an XPath expression.
struct Locator {
  enum class Strategy { Css, XPath };
  Strategy strategy = Strategy::Css;
  std::string value;

  static Locator css(std::string selector) { return {Strategy::Css, std::move(selector)}; }
  static Locator xpath(std::string expression) { return {Strategy::XPath, std::move(expression)}; }
};

// An element as a script argument: {"element-6066-…": id}.
Json element_arg(const ElementRef& element);

// The commands of one open session. Errors carry the driver's own error code and message
// ("no such element: …"), or the transport's failure.
class WebDriverSession {
 public:
  virtual ~WebDriverSession() = default;

  virtual const std::string& id() const = 0;
  // The capabilities the driver answered New Session with.
  virtual const AnswerJson& capabilities() const = 0;

  virtual core::Status navigate(std::string_view url) = 0;
  virtual core::Result<std::string> current_url() = 0;

  virtual core::Result<ElementRef> find_element(const Locator& locator) = 0;
  virtual core::Result<std::vector<ElementRef>> find_elements(const Locator& locator) = 0;
  virtual core::Result<ElementRef> find_element_from(const ElementRef& parent, const Locator& locator) = 0;
  virtual core::Result<std::vector<ElementRef>> find_elements_from(const ElementRef& parent,
                                                                   const Locator& locator) = 0;

  virtual core::Status click(const ElementRef& element) = 0;
  // Element Send Keys: text, key code points (webdriver_keys.h) or a file path for a file input.
  virtual core::Status send_keys(const ElementRef& element, std::string_view text) = 0;
  // The element's rendered text.
  virtual core::Result<std::string> element_text(const ElementRef& element) = 0;
  // The attribute as written in the markup; none when the element has no such attribute.
  virtual core::Result<std::optional<std::string>> element_attribute(const ElementRef& element,
                                                                     std::string_view name) = 0;
  // The DOM property (a link's "href" property is absolute).
  virtual core::Result<AnswerJson> element_property(const ElementRef& element, std::string_view name) = 0;

  // Execute Script (synchronous); `args` is an array of JSON values and element_arg() values.
  virtual core::Result<AnswerJson> execute_script(std::string_view script, const Json& args) = 0;

  // Perform Actions with the given input sources (the "actions" array).
  virtual core::Status perform_actions(const Json& sources) = 0;
  virtual core::Status release_actions() = 0;

  // Delete Session. Every later command fails; quitting twice is no failure. It is sent
  // whatever the stop flag says, with a short time-out once the flag is raised.
  virtual core::Status quit() = 0;

  // From now on, while `stop` is raised, commands are not sent and one under way is cut off.
  virtual void watch_stop(const std::atomic<bool>* stop) { (void)stop; }
};

// Input sources for Perform Actions.
// A mouse move to the centre of the element.
Json pointer_move_to(const ElementRef& element);
// Each key code point of `keys` pressed and released in turn.
Json key_presses(std::string_view keys);

}  // namespace ostrel::gui::automation
