// Whole-file reads and writes. Errors carry the system's own text, without a context.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace ostrel::core {

// Reads the whole file as bytes.
Result<std::string> read_file_bytes(const std::filesystem::path& path);

// Writes the bytes to a temporary file beside `path`, flushes it and renames it over `path`,
// so a crash mid-write never leaves a truncated file. The folder must exist.
Status write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

// A fresh temporary name in the folder of `path`, for writers that write whole and rename.
std::filesystem::path temp_path_beside(const std::filesystem::path& path);

// Appends the bytes to the file, creating it when missing (binary mode: no line-end translation).
Status append_file(const std::filesystem::path& path, std::string_view bytes);

// Appends the line and "\n" to the file, creating the file (not its folder).
Status append_line(const std::filesystem::path& path, std::string_view line);

// Creates the folder and its missing ancestors (an existing folder is no failure).
Status make_directories(const std::filesystem::path& dir);

}  // namespace ostrel::core
