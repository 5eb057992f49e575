// CSV records as spreadsheets and hand-made files write them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace ostrel::core {

// The field separator of CSV text: ";" when its first record, read with ",", is one field and,
// read with ";", more than one (spreadsheets in a Russian locale write such files); else ",".
char csv_separator(std::string_view text);

// Bounds no real table meets: a worksheet holds 16,384 columns, and a record of 16 MiB would
// be 500 cells of Excel's longest text. Past them the reading ends with an error.
inline constexpr size_t kMaxCsvFields = 16384;
inline constexpr size_t kMaxCsvRecordBytes = size_t{16} << 20;

// Reads the records of CSV text: fields separated by `separator`, optionally enclosed in double
// quotes (a doubled quote inside stands for one, and line breaks inside are kept), records ending
// at a line feed, a carriage return and line feed, or a carriage return. Records may have different
// numbers of fields; blank lines give no record. Spaces and tabs (but the separator) around
// unquoted fields and around quoted ones are dropped. A quote inside an unquoted field is a plain character. A closing quote
// followed by anything but spaces, a separator or a line end is dropped, and the field goes on
// unquoted (as Python's csv module reads it), so a stray quote never swallows the lines after it.
// Each record's fields must be UTF-8: the first one that is not ends the reading with an error,
// as does a record past kMaxCsvFields fields or kMaxCsvRecordBytes bytes.
// `on_record` may take the fields' contents.
Status read_csv_records(std::string_view text, char separator,
                        const std::function<void(std::vector<std::string>&)>& on_record);

// As read_csv_records, with the line each record begins on (counted from 1 as LineReader counts
// lines); the reading stops where `on_record` returns false.
Status read_csv_records_by_line(std::string_view text, char separator,
                                const std::function<bool(std::vector<std::string>&, size_t line)>& on_record);

}  // namespace ostrel::core
