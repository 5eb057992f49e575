// Phone and exclusion lists from files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/exclusion_text.h"
#include "core/phone.h"
#include "core/recipient_identity.h"
#include "core/result.h"

namespace ostrel::core {

// A phone list read from a file: its recipients (find_recipients' listed ones of every line or
// cell), sorted in ascending byte order without repeats, and what it held that gave none.
struct PhoneListRead {
  std::vector<std::string> numbers;
  // Lines (cells) with a phone's digits that gave no number, the first of them and its line
  // (row) from 1.
  size_t unread = 0;
  std::string first_unread;
  size_t first_unread_at = 0;
  // Numbers a spreadsheet wrote with an exponent, their digits lost; the first as written.
  size_t exponents = 0;
  std::string first_exponent;
  size_t first_exponent_at = 0;
};

// A text file of recipients, UTF-8, every line read. With `user_names` (Telegram runs) its
// marked user names ("@name", t.me/ links) too.
Result<PhoneListRead> read_phone_list_txt(const std::filesystem::path& path, bool full_number_mode,
                                          bool user_names = false);

// The numbers of read_phone_list_txt.
Result<std::vector<std::string>> load_phone_list_txt(const std::filesystem::path& path, bool full_number_mode);

// The people a broadcast must skip, read as read_exclusions_text reads them, with `user_names`
// for Telegram runs. UTF-8, UTF-16 with its byte-order mark (Excel's Unicode text), or else
// windows-1251 (Excel's tab-delimited text on a Russian system). Every error says in a user's
// words what is wrong and with which file: one that cannot be opened and why, one that is no
// text (binary_file_kind), a number whose digits are lost and on which line.
Result<Exclusions> load_exclusions_file(const std::filesystem::path& path, bool full_number_mode,
                                        bool user_names = false);

// The person of the exclusion file a recipient of a broadcast is: its identity, or its text as
// it stands, when the file names it.
template <class People>
std::optional<std::string> excluded_as(const std::string& recipient, const People& excluded, bool full_number_mode,
                                       bool user_names) {
  if (excluded.empty()) return std::nullopt;
  std::string identity = recipient_identity(recipient, full_number_mode, user_names);
  if (excluded.count(identity) != 0) return identity;
  if (excluded.count(recipient) != 0) return recipient;
  return std::nullopt;
}

// Whether a recipient of a broadcast is one the exclusion file names.
template <class People>
bool is_excluded(const std::string& recipient, const People& excluded, bool full_number_mode, bool user_names) {
  return excluded_as(recipient, excluded, full_number_mode, user_names).has_value();
}

// The recipients of the first cells of the first worksheet's used range, read as
// read_phone_list_txt reads a line; cells that give no one (a header such as "Телефон") are
// dropped.
Result<PhoneListRead> read_phones_from_xlsx(const std::filesystem::path& path, bool full_number_mode,
                                            bool user_names = false);

// The numbers of read_phones_from_xlsx.
Result<std::vector<std::string>> load_phones_from_xlsx(const std::filesystem::path& path, bool full_number_mode);

}  // namespace ostrel::core
