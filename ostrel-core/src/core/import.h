// Phone and exclusion lists from files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/exclusion_text.h"
#include "core/phone.h"
#include "core/recipient_identity.h"
#include "core/result.h"

namespace ostrel::core {

// The numbers of a text file, one per line (find_list_phones_in_line: or several written side by
// side), normalised; lines that give no number are dropped.
// Sorted in ascending byte order, without repeats.
Result<std::vector<std::string>> load_phone_list_txt(const std::filesystem::path& path, bool full_number_mode);

// The people a broadcast must skip, read as read_exclusions_text reads them, with `user_names`
// for Telegram runs. UTF-8, UTF-16 with its byte-order mark (Excel's Unicode text), or else
// windows-1251 (Excel's tab-delimited text on a Russian system). Every error says in a user's
// words what is wrong and with which file: one that cannot be opened and why, one that is no
// text (binary_file_kind), a number whose digits are lost and on which line.
Result<Exclusions> load_exclusions_file(const std::filesystem::path& path, bool full_number_mode,
                                        bool user_names = false);

// Whether a recipient of a broadcast is one the exclusion file names: by its identity, or by
// its text as it stands.
template <class People>
bool is_excluded(const std::string& recipient, const People& excluded, bool full_number_mode, bool user_names) {
  if (excluded.empty()) return false;
  return excluded.count(recipient_identity(recipient, full_number_mode, user_names)) != 0 ||
         excluded.count(recipient) != 0;
}

// The numbers of the first cells of the first worksheet's used range, normalised; cells that
// give no number (a header such as "Телефон") are dropped. Sorted, without repeats.
Result<std::vector<std::string>> load_phones_from_xlsx(const std::filesystem::path& path, bool full_number_mode);

}  // namespace ostrel::core
