/*
 * Runs the W3C WebDriver protocol over one WebDriverConnection: new_webdriver_session posts New
 * Session, reads the session id and capabilities, and wraps them in HttpWebDriverSession. Every
 * command goes through exchange, which dumps the body, sends it, refuses oversized nesting, parses
 * the answer, unwraps "value" and turns driver errors into Error texts. The session shares the
 * connection's stop flag: commands check it, while Delete Session ignores it but shortens its
 * time-out once it is raised. After quit or destruction the ended_ flag makes every later command
 * fail without being sent.
 */
#include "automation/webdriver/client.h"

#include <algorithm>

#include <fmt/format.h>

#include "automation/webdriver/connection.h"
#include "core/json_depth.h"

namespace ostrel::gui::automation {
namespace {

using core::Error;
using core::make_error;
using core::Result;
using core::Status;

// Far deeper than any answer of a driver (capabilities nest four levels, Chrome's own JSON
// reader stops at 200); the answer's copies and texts recurse once per level.
constexpr size_t kMaxAnswerDepth = 200;

// Upper bound on Delete Session's time-out once the stop flag is raised. See quit_timeout.
constexpr std::chrono::milliseconds kQuitAfterStop{1'500};

std::string trim_trailing_slashes(std::string_view url) {
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  return std::string(url);
}

// The request body as JSON text; text that is not UTF-8 cannot be sent.
Result<std::string> dump_body(const Json& body) {
  try {
    // Json::dump throws on strings that are not valid UTF-8. That throw is the only failure this
    // turns into an error. The error text must match its kNotSent entry word for word, since
    // may_have_acted compares the two exactly.
    return body.dump();
  } catch (const Json::exception&) {
    return make_error("WebDriver: the request holds text that is not valid UTF-8");
  }
}

// Keeps error texts short: at most the first 300 bytes of the body are quoted.
std::string excerpt(std::string_view body) {
  constexpr size_t kMax = 300;
  return std::string(body.substr(0, kMax));
}

// The driver's "error" and "message", or what the answer shows when it has none.
Error answer_error(std::string_view method, std::string_view url, const HttpAnswer& answer, const AnswerJson* parsed) {
  if (parsed && parsed->is_object()) {
    // W3C answers wrap the error in "value". When "value" is absent, the top-level object itself
    // is searched for "error".
    const AnswerJson* value = parsed->contains("value") ? &(*parsed)["value"] : parsed;
    if (value->is_object() && value->contains("error")) {
      const std::string code = (*value)["error"].is_string() ? (*value)["error"].get<std::string>() : std::string();
      const std::string message =
          value->contains("message") && (*value)["message"].is_string() ? (*value)["message"].get<std::string>() : "";
      if (message.empty()) return Error(code);
      // Avoids doubling the code when the message already starts with it. Example: code "no such
      // element" with message "no such element: Unable to locate" gives the message alone.
      // Otherwise the result is "code: message", so the W3C code stays at the front either way.
      if (code.empty() || message.rfind(code, 0) == 0) return Error(message);
      return Error(fmt::format("{}: {}", code, message));
    }
  }
  // Used for non-JSON answers and for JSON error answers without an "error" member: method, URL,
  // HTTP status and a body excerpt.
  return Error(fmt::format("WebDriver {} {}: HTTP {}: {}", method, url, answer.status, excerpt(answer.body)));
}

// Sends one command and gives the answer's "value". An answer nested too deeply is refused
// before it is parsed.
Result<AnswerJson> exchange(WebDriverConnection& conn, std::string_view method, const std::string& url,
                            const Json* body, std::chrono::milliseconds timeout, bool watch_stop = true) {
  std::string text;
  if (body) {
    auto dumped = dump_body(*body);
    if (!dumped.ok()) return std::move(dumped).error();
    text = std::move(dumped).value();
  }
  auto answer = conn.request(method, url, text, timeout, watch_stop);
  if (!answer.ok()) return std::move(answer).error();
  if (core::json_nesting_depth(answer->body) > kMaxAnswerDepth) {
    return make_error(fmt::format("WebDriver {} {}: the driver's answer is nested more than {} levels deep", method,
                                  url, kMaxAnswerDepth));
  }
  AnswerJson parsed;
  bool is_json = true;
  try {
    parsed = AnswerJson::parse(answer->body);
  } catch (const AnswerJson::exception&) {
    is_json = false;
  }
  // Any status outside 200–299 counts as failure even when the body holds no W3C error. A 2xx
  // answer that is not JSON fails too.
  const bool success = answer->status >= 200 && answer->status < 300;
  if (!success || !is_json) return answer_error(method, url, *answer, is_json ? &parsed : nullptr);
  if (parsed.is_object()) {
    auto value = parsed.find("value");
    if (value != parsed.end()) {
      // Some drivers answer a failed command with a 2xx status and a value holding "error". Those
      // answers are treated as failures as well.
      if (value->is_object() && value->contains("error") && (*value)["error"].is_string())
        return answer_error(method, url, *answer, &parsed);
      return std::move(*value);
    }
  }
  // A JSON answer without a "value" member is handed back whole.
  return parsed;
}

Result<ElementRef> element_from_json(const AnswerJson& value) {
  if (value.is_object()) {
    // The W3C key is tried first, then "ELEMENT". The first one whose value is a string gives the
    // reference.
    for (const char* key : {kElementKey.data(), "ELEMENT"}) {
      auto it = value.find(key);
      if (it != value.end() && it->is_string()) return ElementRef{it->get<std::string>()};
    }
  }
  return make_error(fmt::format("WebDriver: not an element reference: {}", excerpt(value.dump())));
}

Result<std::vector<ElementRef>> elements_from_json(const AnswerJson& value) {
  if (!value.is_array()) return make_error(fmt::format("WebDriver: not a list of elements: {}", excerpt(value.dump())));
  std::vector<ElementRef> out;
  out.reserve(value.size());
  // One item that is not an element reference fails the whole list. No partial vector is returned.
  for (const AnswerJson& item : value) {
    auto el = element_from_json(item);
    if (!el.ok()) return std::move(el).error();
    out.push_back(std::move(el).value());
  }
  return out;
}

Json locator_json(const Locator& locator) {
  // Any strategy other than XPath is sent as "css selector".
  return {{"using", locator.strategy == Locator::Strategy::XPath ? "xpath" : "css selector"}, {"value", locator.value}};
}

class HttpWebDriverSession final : public WebDriverSession {
 public:
  // prefix_ is built from base_ and id_ in the initializer list, so those members must stay
  // declared before prefix_. The id is percent-encoded because it becomes a URL path segment.
  HttpWebDriverSession(std::unique_ptr<WebDriverConnection> conn, std::string base, std::string id, AnswerJson caps,
                       WebDriverTimeouts timeouts)
      : conn_(std::move(conn)),
        base_(std::move(base)),
        id_(std::move(id)),
        caps_(std::move(caps)),
        timeouts_(timeouts),
        prefix_(fmt::format("{}/session/{}", base_, escape_path_segment(id_))) {}

  // Marks the session ended before sending, so nothing is retried. Passing false for watch_stop
  // sends the delete even while the stop flag is raised, with 15 s capped by quit_timeout and the
  // result ignored.
  ~HttpWebDriverSession() override {
    if (!ended_) {
      ended_ = true;
      (void)exchange(*conn_, "DELETE", prefix_, nullptr, quit_timeout(std::chrono::milliseconds(15'000)), false);
    }
  }

  const std::string& id() const override { return id_; }
  const AnswerJson& capabilities() const override { return caps_; }

  Status navigate(std::string_view url) override {
    // Uses the page-load time-out, because Navigate To answers only once the page has loaded.
    const Json body = {{"url", std::string(url)}};
    return status_of(send("POST", "/url", &body, timeouts_.page_load));
  }

  Result<std::string> current_url() override { return string_of(get("/url")); }

  Result<ElementRef> find_element(const Locator& locator) override {
    auto v = post("/element", locator_json(locator));
    if (!v.ok()) return std::move(v).error();
    return element_from_json(*v);
  }

  Result<std::vector<ElementRef>> find_elements(const Locator& locator) override {
    auto v = post("/elements", locator_json(locator));
    if (!v.ok()) return std::move(v).error();
    return elements_from_json(*v);
  }

  Result<ElementRef> find_element_from(const ElementRef& parent, const Locator& locator) override {
    auto v = post(element_path(parent, "/element"), locator_json(locator));
    if (!v.ok()) return std::move(v).error();
    return element_from_json(*v);
  }

  Result<std::vector<ElementRef>> find_elements_from(const ElementRef& parent, const Locator& locator) override {
    auto v = post(element_path(parent, "/elements"), locator_json(locator));
    if (!v.ok()) return std::move(v).error();
    return elements_from_json(*v);
  }

  Status click(const ElementRef& element) override {
    const Json body = Json::object();
    // Element Click may start a navigation, so it also waits up to the page-load time-out. The
    // body is an empty object, not absent, because POST commands carry JSON.
    return status_of(send("POST", element_path(element, "/click"), &body, timeouts_.page_load));
  }

  Status send_keys(const ElementRef& element, std::string_view text) override {
    const Json body = {{"text", std::string(text)}};
    return status_of(post(element_path(element, "/value"), body));
  }

  Result<std::string> element_text(const ElementRef& element) override {
    return string_of(get(element_path(element, "/text")));
  }

  Result<std::optional<std::string>> element_attribute(const ElementRef& element, std::string_view name) override {
    auto v = get(element_path(element, "/attribute/" + escape_path_segment(name)));
    if (!v.ok()) return std::move(v).error();
    // A null value means the element has no such attribute. Non-string values are handed back as
    // their JSON text, so 5 becomes "5".
    if (v->is_null()) return std::optional<std::string>();
    if (v->is_string()) return std::optional<std::string>(v->get<std::string>());
    return std::optional<std::string>(v->dump());
  }

  Result<AnswerJson> element_property(const ElementRef& element, std::string_view name) override {
    return get(element_path(element, "/property/" + escape_path_segment(name)));
  }

  Result<AnswerJson> execute_script(std::string_view script, const Json& args) override {
    // Anything that is not an array is replaced by [], so a null args value sends no arguments.
    const Json body = {{"script", std::string(script)}, {"args", args.is_array() ? args : Json::array()}};
    return post("/execute/sync", body);
  }

  Status perform_actions(const Json& sources) override {
    const Json body = {{"actions", sources}};
    return status_of(post("/actions", body));
  }

  Status release_actions() override { return status_of(send("DELETE", "/actions", nullptr)); }

  Status quit() override {
    // A second quit, or a quit after the destructor's logic has run, succeeds without sending
    // anything. Like the destructor, it passes false for watch_stop.
    if (ended_) return {};
    ended_ = true;
    return status_of(exchange(*conn_, "DELETE", prefix_, nullptr, quit_timeout(timeouts_.command), false));
  }

  void watch_stop(const std::atomic<bool>* stop) override { conn_->watch_stop(stop); }

 private:
  static Status status_of(Result<AnswerJson> r) {
    if (!r.ok()) return std::move(r).error();
    return {};
  }

  // A null value gives an empty string, and any other non-string gives its JSON text, such as
  // "true" or "{}".
  static Result<std::string> string_of(Result<AnswerJson> r) {
    if (!r.ok()) return std::move(r).error();
    if (r->is_string()) return r->get<std::string>();
    if (r->is_null()) return std::string();
    return r->dump();
  }

  // After a stop the run ends at once even when the driver hangs; the driver still closes the
  // browser when it gets to the request.
  std::chrono::milliseconds quit_timeout(std::chrono::milliseconds normal) const {
    // Example: a normal 60,000 ms time-out becomes 1,500 ms while the stop flag is raised, and a
    // value already below 1,500 ms stays as it is.
    return conn_->stop_raised() ? std::min(normal, kQuitAfterStop) : normal;
  }

  std::string element_path(const ElementRef& element, std::string_view tail) const {
    return fmt::format("/element/{}{}", escape_path_segment(element.id), tail);
  }

  Result<AnswerJson> send(std::string_view method, const std::string& path, const Json* body) {
    return send(method, path, body, timeouts_.command);
  }
  Result<AnswerJson> send(std::string_view method, const std::string& path, const Json* body,
                          std::chrono::milliseconds timeout) {
    // This text is matched exactly by may_have_acted through kNotSent, so it must not change on
    // its own.
    if (ended_) return make_error("WebDriver: the session has ended");
    return exchange(*conn_, method, prefix_ + path, body, timeout);
  }
  Result<AnswerJson> get(const std::string& path) { return send("GET", path, nullptr); }
  Result<AnswerJson> post(const std::string& path, const Json& body) { return send("POST", path, &body); }

  // The only connection of the session. It is owned here, and every command and the final delete
  // go through it.
  std::unique_ptr<WebDriverConnection> conn_;
  std::string base_;
  std::string id_;
  AnswerJson caps_;
  WebDriverTimeouts timeouts_;
  // Base URL plus "/session/<escaped id>". Every command path is appended to it.
  std::string prefix_;
  // Set by quit or the destructor. From then on send refuses every command.
  bool ended_ = false;
};

}  // namespace

// The connection is created even when libcurl is not ready. The first request then reports why, so
// New Session fails with that text.
Result<std::unique_ptr<WebDriverSession>> new_webdriver_session(std::string_view base_url, const Json& capabilities,
                                                                const WebDriverTimeouts& timeouts) {
  auto conn = std::make_unique<WebDriverConnection>();
  conn->set_connect_timeout(timeouts.connect);
  const std::string base = trim_trailing_slashes(base_url);
  // The caller's capabilities go under "alwaysMatch" with no "firstMatch", so the driver must
  // satisfy them as given.
  const Json body = {{"capabilities", {{"alwaysMatch", capabilities}}}};
  auto value = exchange(*conn, "POST", base + "/session", &body, timeouts.new_session);
  if (!value.ok()) return std::move(value).error();
  std::string id;
  AnswerJson caps = AnswerJson::object();
  // exchange has already unwrapped "value", so sessionId and capabilities are read from that inner
  // object. Capabilities stay an empty object if the answer lacks them.
  if (value->is_object()) {
    if (value->contains("sessionId") && (*value)["sessionId"].is_string()) id = (*value)["sessionId"];
    if (value->contains("capabilities")) caps = std::move((*value)["capabilities"]);
  }
  // An answer without a string session id is refused even with a 2xx status, since no later
  // command path could be built.
  if (id.empty())
    return make_error(fmt::format("WebDriver: New Session answered without a session id: {}", excerpt(value->dump())));
  return std::unique_ptr<WebDriverSession>(
      std::make_unique<HttpWebDriverSession>(std::move(conn), base, std::move(id), std::move(caps), timeouts));
}

}  // namespace ostrel::gui::automation
