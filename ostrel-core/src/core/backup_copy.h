// The copy a file that could not be read is kept as, before anything is written over it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace ostrel::core {

// The path with ".bak" added ("config.toml" -> "config.toml.bak").
std::filesystem::path backup_path(const std::filesystem::path& path);

// Writes the bytes whole as the file's backup_path and answers that path.
Result<std::filesystem::path> keep_backup(const std::filesystem::path& path, std::string_view bytes);

// Reads the file and keeps its bytes as its backup_path.
Result<std::filesystem::path> keep_backup_of(const std::filesystem::path& path);

// A kept copy told for the user: "копия — {the copy}" or "копию сохранить не удалось: {why}".
std::string backup_told(const Result<std::filesystem::path>& kept);
// keep_backup_of, told.
std::string keep_backup_told(const std::filesystem::path& path);

}  // namespace ostrel::core
