// JSON files the program writes and reads back: a reader that refuses a key given twice in
// any object, and the two-space pretty writer that keeps keys in insertion order.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.h"

namespace ostrel::core {

// Parses the text; fails on text that is not JSON and on an object that holds a key twice.
Result<nlohmann::ordered_json> parse_json_unique_keys(std::string_view text);

// Two-space indentation, one key per line, non-ASCII characters written as they are
// (ill-formed UTF-8 inside strings becomes U+FFFD), ending with a line break.
std::string dump_json_pretty(const nlohmann::ordered_json& value);

}  // namespace ostrel::core
