// CSV records through libcsv.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace ostrel::core {

// Reads the records of CSV text: fields separated by ",", optionally enclosed in double quotes
// (a doubled quote inside stands for one, and line breaks inside are kept), records ending at a
// line feed, a carriage return and line feed, or a carriage return. Records may have different
// numbers of fields; blank lines give no record. Spaces and tabs around unquoted fields are dropped.
// Each record's fields must be UTF-8: the first one that is not ends the reading with an error.
// `on_record` may take the fields' contents.
Status read_csv_records(std::string_view text, const std::function<void(std::vector<std::string>&)>& on_record);

}  // namespace ostrel::core
