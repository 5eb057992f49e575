// The people of an exclusion file's text, read as people keep such files: a list of numbers
// and user names, a log of refusals with dates and times, a table saved by a spreadsheet, or
// the program's own per-send and "written to" files.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ostrel::core {

// The people of an exclusion file, by identity (recipient_identity), how many of its non-blank
// lines named no one, and, when the file is a table with a header row, the headers of the
// columns that were read.
struct Exclusions {
  std::unordered_set<std::string> people;
  size_t lines_without_anyone = 0;
  std::vector<std::string> columns;
};

// Reads the decoded text (UTF-8, without a leading byte-order mark).
//
// A text whose first line is a header row of a table (fields separated by tabs, ";" or ",",
// one of them naming phones or Telegram user names) is read by its columns: numbers from the
// phone columns, and numbers and names from the user-name columns; other columns give no one,
// and the header row is no line without anyone.
//
// Any other text is read by lines: every number of a line (find_phones_in_line), dates and
// times beside it left out; a t.me/+… link names its number. With `user_names` (Telegram
// runs) also "@name", a t.me/ link to a user, and a line (or the recipient of a per-send line
// "HH:MM:SS , recipient") that is one Latin word; other words are no names.
Exclusions read_exclusions_text(std::string_view text, bool full_number_mode, bool user_names);

}  // namespace ostrel::core
