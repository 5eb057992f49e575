// The independent readers run Debian's Python inside the test, which a Windows program
// cannot start: tests that use them skip on Windows (support/linux_only.h) before they get here.
#include <gtest/gtest.h>

#include "support/toml_readback.h"
#include "support/xlsx_readback.h"

namespace ostrel::test {

nlohmann::json inspect_xlsx(const std::filesystem::path& workbook) {
  ADD_FAILURE() << "openpyxl cannot run in the Windows build (" << workbook << ")";
  return nullptr;
}

nlohmann::ordered_json read_with_tomllib(const std::filesystem::path& file) {
  ADD_FAILURE() << "Python's tomllib cannot run in the Windows build (" << file << ")";
  return nlohmann::ordered_json();
}

}  // namespace ostrel::test
