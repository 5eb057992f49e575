/*
 * Parses JSON with nlohmann's ordered_json, which keeps keys in written order, and refuses any
 * object with a repeated key by tracking keys in a stack of sets through the parser callback. A
 * duplicate key or any parse error gives nullopt rather than an exception. The dump writes
 * two-space indents.
 */
#include "json_strict.h"

#include <set>
#include <string>
#include <vector>

namespace ostrel::core {
namespace {

struct DuplicateKey {};

}  // namespace

std::optional<nlohmann::ordered_json> parse_json_strict(std::string_view text) {
  using json = nlohmann::ordered_json;
  // One set of keys per object being read, innermost last.
  std::vector<std::set<std::string>> open_objects;
  const json::parser_callback_t watch = [&open_objects](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case json::parse_event_t::object_end:
        if (!open_objects.empty()) open_objects.pop_back();
        break;
      case json::parse_event_t::key:
        // In {"a":1,"a":2} the second insert fails and the throw ends the parse; the same key in
        // two sibling objects is allowed, since each object has its own set.
        if (!open_objects.empty() && !open_objects.back().insert(parsed.get<std::string>()).second)
          throw DuplicateKey{};
        break;
      default:
        break;
    }
    // Returning true keeps every value in the result.
    return true;
  };
  try {
    return json::parse(text.begin(), text.end(), watch);
  } catch (const DuplicateKey&) {
    return std::nullopt;
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

std::string dump_json_pretty(const nlohmann::ordered_json& document) {
  // Non-ASCII stays as UTF-8, and invalid UTF-8 is replaced rather than thrown on.
  return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace ostrel::core
