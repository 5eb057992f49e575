// Reads a workbook with an independent reader (openpyxl under Debian's /usr/bin/python3).
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>

namespace ostrel::test {

// {"sheets": [{"title", "rows": [[{"v", "t" (openpyxl data type), "bold"}]], "widths": {"A": w}}]}.
// Fails the current test (and returns null) when the reader cannot load the file.
nlohmann::json inspect_xlsx(const std::filesystem::path& workbook);

}  // namespace ostrel::test
