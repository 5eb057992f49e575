// The people of an exclusion file's text, read whole: every line of a list or a log, every
// cell of every row of a table a spreadsheet saved, title and header rows included.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/result.h"

namespace ostrel::core {

// Where people of an exclusion file stand: a column of its table, under the header in force
// there (empty: none), or a row above the table's first header (a title) or of a text that is no
// table.
struct ExclusionSource {
  enum class Kind : uint8_t { Column, Row };
  Kind kind = Kind::Row;
  size_t index = 0;  // the column from 0, or the row as a spreadsheet numbers it, from 1
  std::string header;

  bool operator==(const ExclusionSource&) const = default;
};

// The people of an exclusion file by identity (recipient_identity), where each was first read,
// and how many of its non-blank rows named no one.
struct Exclusions {
  std::unordered_set<std::string> people;
  std::vector<ExclusionSource> sources;
  std::unordered_map<std::string, uint32_t> source_of;  // identity → its place in `sources`
  bool table = false;  // read as a table's cells under a header, which names their columns
  size_t lines_without_anyone = 0;
  // People named only as a list would not take them: by a word that may be a user name, or by
  // digits in a link, an address or after a label. A file of them alone names no one.
  size_t people_not_named_firmly = 0;

  // Whether the file names anyone as a list would: by a number, a phone link, a user name.
  bool names_anyone() const { return people.size() > people_not_named_firmly; }
};

// Reads the decoded text (UTF-8, without a leading byte-order mark). Whoever find_recipients
// finds in a piece of it, at any reading, is a person of the file: a table (fields separated by
// tabs, ";" or ",", a quoted cell whole) piece by piece, cell by cell, any other text line by
// line. A header only names the columns below it: a row that names no one and holds a header's
// words (or stands above everyone named) names the columns until the next such row.
//
// A number a spreadsheet wrote with an exponent ("7,9E+10": its digits are lost) ends the
// reading with an error naming its row as a spreadsheet numbers it and its column.
Result<Exclusions> read_exclusions_text(std::string_view text, bool full_number_mode, bool user_names);

}  // namespace ostrel::core
