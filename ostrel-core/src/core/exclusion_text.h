// The people of an exclusion file's text, read as people keep such files: a list of numbers
// and user names, a log of refusals with dates and times, a table saved by a spreadsheet, or
// the program's own per-send and "written to" files.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/result.h"

namespace ostrel::core {

// The people of an exclusion file, by identity (recipient_identity), how many of its non-blank
// lines (a table's rows) named no one, and, when the file is a table with a header, the
// headers of the columns that named someone.
struct Exclusions {
  std::unordered_set<std::string> people;
  size_t lines_without_anyone = 0;
  std::vector<std::string> columns;
};

// The most title rows (a sentence, a date, a firm) that stand above a table's header.
inline constexpr size_t kMaxTitleRows = 3;

// Reads the decoded text (UTF-8, without a leading byte-order mark).
//
// A table (fields separated by tabs, ";" or ",") whose header row stands in its first lines,
// below at most kMaxTitleRows title rows that name no one, and may take a second row beneath
// it (the names under its merged cells), is read by its records (a quoted cell is whole, line
// breaks and all) and its columns: every column gives its numbers, and its marked names,
// unless its header names something other than the customer's number (a tax or registration
// number, a sum, a date, an order or record number, a colleague's phone); a user-name column
// gives its bare names too. Digits after a tax label in a cell ("ИНН 7701234567") are no
// number. A header is short cells, one of them a word headers use; a sentence is none.
//
// Any other text is read by lines: every number of a line (find_phones_in_line), dates and
// times beside it left out; a t.me/+… link names its number. With `user_names` (Telegram
// runs) also "@name", a t.me/ link to a user, and a line (or the recipient of a per-send line
// "HH:MM:SS , recipient") that is one Latin word; other words are no names.
//
// A number a spreadsheet wrote with an exponent ("7,9E+10": its digits are lost) ends the
// reading with an error naming its line.
Result<Exclusions> read_exclusions_text(std::string_view text, bool full_number_mode, bool user_names);

}  // namespace ostrel::core
