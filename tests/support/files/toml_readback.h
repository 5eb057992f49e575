// A TOML file as Python's tomllib reads it (Debian's /usr/bin/python3), as JSON.
#pragma once

#include <filesystem>

#include <nlohmann/json.hpp>

namespace ostrel::test {

// The parsed file with its key order; a failed read is a test failure and gives null.
nlohmann::ordered_json read_with_tomllib(const std::filesystem::path& file);

}  // namespace ostrel::test
