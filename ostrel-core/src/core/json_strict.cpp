/*
 * Parses JSON through a SAX handler that forwards every event to the library's DOM builder while
 * keeping one key set per open object, so a repeated key aborts the parse; the result keeps keys
 * in document order.
 */
#include "core/json_strict.h"

#include <optional>
#include <set>
#include <vector>

#include <fmt/format.h>

namespace ostrel::core {
namespace {

using Json = nlohmann::ordered_json;
using DomParser = nlohmann::detail::json_sax_dom_parser<Json>;

// Builds the document with the library's own DOM parser and keeps the keys of every open
// object, so a repeated key stops the parse instead of overwriting the first value.
class UniqueKeySax {
 public:
  // The false argument makes the DOM builder report failures through its return values rather than
  // by throwing.
  explicit UniqueKeySax(Json& out) : dom_(out, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const Json::string_t& s) { return dom_.number_float(v, s); }
  bool string(Json::string_t& v) { return dom_.string(v); }
  bool binary(Json::binary_t& v) { return dom_.binary(v); }
  bool start_object(std::size_t n) {
    // Each object gets its own set, popped in end_object, so the same key in a nested object and
    // in an outer one is no duplicate.
    keys_.emplace_back();
    return dom_.start_object(n);
  }
  bool key(Json::string_t& k) {
    // Returning false makes sax_parse stop; the key is kept for the message.
    if (!keys_.back().insert(k).second) {
      duplicate_ = k;
      return false;
    }
    return dom_.key(k);
  }
  bool end_object() {
    keys_.pop_back();
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return dom_.start_array(n); }
  bool end_array() { return dom_.end_array(); }
  bool parse_error(std::size_t pos, const std::string& token, const nlohmann::detail::exception& e) {
    // Keeps the library's message; pos and token are not used.
    error_ = e.what();
    (void)pos;
    (void)token;
    return false;
  }

  const std::optional<std::string>& duplicate() const { return duplicate_; }
  const std::string& error() const { return error_; }

 private:
  DomParser dom_;
  std::vector<std::set<std::string>> keys_;
  std::optional<std::string> duplicate_;
  std::string error_;
};

}  // namespace

Result<nlohmann::ordered_json> parse_json_unique_keys(std::string_view text) {
  Json out;
  UniqueKeySax sax(out);
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &sax);
  } catch (const std::exception& e) {
    return make_error(e.what());
  }
  // A duplicate also leaves ok false, so it is checked first and its message wins.
  if (sax.duplicate()) return make_error(fmt::format("key \"{}\" occurs twice", *sax.duplicate()));
  // "not JSON" covers a failed parse that left no library message.
  if (!ok) return make_error(sax.error().empty() ? std::string("not JSON") : sax.error());
  return out;
}

std::string dump_json_pretty(const nlohmann::ordered_json& value) {
  return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace ostrel::core
