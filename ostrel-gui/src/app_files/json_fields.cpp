/*
 * Reads one member of a JSON object as an optional typed value. An absent key gives an empty
 * optional, and a key of another type gives an error naming the key, the wanted type and the type
 * found. Only a matching value is converted. Callers build required fields, such as the
 * required_text helpers, or defaulted fields, such as value_or, on top of this split between
 * absent and wrong.
 */
#include "app_files/json_fields.h"

#include <fmt/format.h>

namespace ostrel::gui::app_files::json_fields {
namespace {

core::Error wrong_type(std::string_view key, const Json& value, std::string_view wanted) {
  return core::make_error(fmt::format("{}: expected {}, found {}", key, wanted, value.type_name()));
}

const Json* member(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  // A pointer into the object, valid only while the object is alive and unchanged.
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

core::Result<std::optional<std::string>> text(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  if (!v) return std::optional<std::string>();
  if (!v->is_string()) return wrong_type(key, *v, "a string");
  return std::optional<std::string>(v->get<std::string>());
}

core::Result<std::optional<bool>> boolean(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  if (!v) return std::optional<bool>();
  if (!v->is_boolean()) return wrong_type(key, *v, "a bool");
  return std::optional<bool>(v->get<bool>());
}

core::Result<std::optional<uint64_t>> unsigned64(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  if (!v) return std::optional<uint64_t>();
  // The parser gives non-negative integers the unsigned type; negatives and fractions fail.
  if (!v->is_number_unsigned()) return wrong_type(key, *v, "an unsigned integer");
  return std::optional<uint64_t>(v->get<uint64_t>());
}

core::Result<std::optional<std::vector<std::string>>> texts(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  if (!v) return std::optional<std::vector<std::string>>();
  if (!v->is_array()) return wrong_type(key, *v, "an array of strings");
  std::vector<std::string> out;
  out.reserve(v->size());
  for (const Json& item : *v) {
    // The first non-string item fails the whole array, and the message names the item's type, e.g.
    // "phones: expected an array of strings, found number".
    if (!item.is_string()) return wrong_type(key, item, "an array of strings");
    out.push_back(item.get<std::string>());
  }
  return std::optional<std::vector<std::string>>(std::move(out));
}

}  // namespace ostrel::gui::app_files::json_fields
