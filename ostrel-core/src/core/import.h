// Phone and exclusion lists from files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/phone.h"
#include "core/result.h"

namespace ostrel::core {

// The numbers of a text file, one per line, normalised; lines that give no number are dropped.
// Sorted in ascending byte order, without repeats.
Result<std::vector<std::string>> load_phone_list_txt(const std::filesystem::path& path, bool full_number_mode);

// The numbers a broadcast must skip: the same file format as a phone list.
Result<std::unordered_set<std::string>> load_exclusions_file(const std::filesystem::path& path, bool full_number_mode);

// Whether a recipient of a broadcast is one the exclusion numbers skip: by its number as
// normalize_phone reads it, or by its text as it stands.
template <class Numbers>
bool is_excluded(const std::string& recipient, const Numbers& excluded, bool full_number_mode) {
  if (excluded.empty()) return false;
  const auto number = normalize_phone(recipient, full_number_mode);
  return (number && excluded.count(*number) != 0) || excluded.count(recipient) != 0;
}

// The numbers of the first cells of the first worksheet's used range, normalised; cells that
// give no number (a header such as "Телефон") are dropped. Sorted, without repeats.
Result<std::vector<std::string>> load_phones_from_xlsx(const std::filesystem::path& path, bool full_number_mode);

}  // namespace ostrel::core
