// Temporary files that writers killed mid-write left beside their targets.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string_view>

namespace ostrel::core {

// A temporary file younger than this may belong to a writer that is still at work (another
// instance of the program); an older one is left over.
inline constexpr std::chrono::minutes kStaleTemporaryAge{1};

// Whether a file name is one that temp_path_beside makes: a name, ".tmp", digits, "_", digits.
bool is_own_temporary_name(std::string_view file_name);

// Removes the regular files of `folder` (not of its subfolders) that carry a temporary's name
// and were last written before `written_before`. Answers how many went; failures are skipped.
size_t remove_stale_temporaries(const std::filesystem::path& folder, std::filesystem::file_time_type written_before);

}  // namespace ostrel::core
