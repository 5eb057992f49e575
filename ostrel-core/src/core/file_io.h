// Whole-file reads and writes. Errors carry the system's own text, without a context.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace ostrel::core {

// Reads the whole file as bytes.
Result<std::string> read_file_bytes(const std::filesystem::path& path);

// The file a whole-file write of `path` replaces: `path` itself, or the end of its chain of
// symbolic links (at most kMaxLinkHops), so that a link kept in place of a file (settings in a
// synced folder) still points at the new content. Every writer that renames a temporary file
// into place writes beside this file and renames onto it.
inline constexpr int kMaxLinkHops = 32;
Result<std::filesystem::path> write_target(const std::filesystem::path& path);

// Writes the bytes to a temporary file beside the write target of `path`, flushes it and
// renames it over that target, so a crash mid-write never leaves a truncated file. The folder
// must exist.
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
