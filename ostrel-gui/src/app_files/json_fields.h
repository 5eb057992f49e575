// Typed reads of object members for the application's JSON files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.h"

namespace ostrel::gui::app_files::json_fields {

using Json = nlohmann::ordered_json;

// Each reads `key` of the object: nullopt inside the result when the key is missing, an
// error when it holds another type.
core::Result<std::optional<std::string>> text(const Json& object, std::string_view key);
core::Result<std::optional<bool>> boolean(const Json& object, std::string_view key);
core::Result<std::optional<uint64_t>> unsigned64(const Json& object, std::string_view key);
core::Result<std::optional<std::vector<std::string>>> texts(const Json& object, std::string_view key);

}  // namespace ostrel::gui::app_files::json_fields
