// E-mail recipients: the address check and the lists read from text files, CSV files and workbooks.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/email_recipients.h"
#include "core/result.h"

namespace ostrel::core {

// Recipients in file order, and how many of the entries looked at were dropped
// (invalid addresses and repeats).
struct LoadedEmails {
  EmailRecipients recipients;
  size_t skipped = 0;
};

// A plain check of an address's shape: one "@", no white space, a dotted domain ending in a
// label of two or more ASCII letters.
bool is_valid_email(std::string_view text);

// An address as read from a list or typed: without the invisible format characters that text
// copied from web pages or joined files carries (zero-width space, byte-order mark, soft hyphen,
// direction marks), and trimmed of white space.
std::string clean_email_address(std::string_view text);

// Keeps the first recipient of each address, compared without letter case; the skipped count is
// `looked_at` minus the number kept (0 when that would be negative).
LoadedEmails dedup_and_count(EmailRecipients recipients, size_t looked_at);

// A text list (".txt", any letter case) or else a table.
Result<LoadedEmails> load_emails_auto(const std::filesystem::path& path);

// One address per line.
Result<LoadedEmails> load_emails_txt(const std::filesystem::path& path);

// A workbook (".xlsx", ".xlsm": its first worksheet) or else a CSV file. The first row is a
// header unless one of its cells is an address.
Result<LoadedEmails> load_emails_table(const std::filesystem::path& path);

}  // namespace ostrel::core
