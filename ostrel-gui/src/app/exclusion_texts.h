// What the journal says of the exclusion file as a broadcast starts: how many of its list the
// file spares, from which columns (or title rows) of a table they were read, and how many of its
// rows named no one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/exclusion_text.h"

namespace ostrel::gui::app {

// "Исключено N номеров по файлу F, по столбцам «A», «B» и строке 2; K строк файла без номера".
// `spared` holds the identities of the list's entries the file spares, one per entry.
std::string exclusion_journal_line(std::string_view file_name, const core::Exclusions& file,
                                   const std::vector<std::string>& spared, bool user_names);

}  // namespace ostrel::gui::app
