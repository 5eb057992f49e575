// Phone and exclusion lists from files.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/result.h"

namespace ostrel::core {

// The numbers of a text file, one per line, normalised; lines that give no number are dropped.
// Sorted in ascending byte order, without repeats.
Result<std::vector<std::string>> load_phone_list_txt(const std::filesystem::path& path, bool full_number_mode);

// The numbers a broadcast must skip: the same file format as a phone list.
Result<std::unordered_set<std::string>> load_exclusions_file(const std::filesystem::path& path, bool full_number_mode);

// The numbers of the first cells of the first worksheet's used range, normalised; cells that
// give no number (a header such as "Телефон") are dropped. Sorted, without repeats.
Result<std::vector<std::string>> load_phones_from_xlsx(const std::filesystem::path& path, bool full_number_mode);

}  // namespace ostrel::core
