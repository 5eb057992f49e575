// JSON reading that refuses what nlohmann would silently accept: an object with the same
// key twice (nlohmann keeps the last one).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace ostrel::core {

// The parsed document (keys in file order), or none when the text is not JSON, is not
// valid UTF-8 or repeats a key inside one object.
std::optional<nlohmann::ordered_json> parse_json_strict(std::string_view text);

// Pretty text: two-space indentation, keys in record order, non-ASCII characters as they
// are (bytes that are not UTF-8 become U+FFFD).
std::string dump_json_pretty(const nlohmann::ordered_json& document);

}  // namespace ostrel::core
