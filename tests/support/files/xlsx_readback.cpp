/*
 * Runs a Python script from the source tree on the workbook and parses what it prints as JSON. A
 * program that cannot start, a non-zero exit or unparsable output each throw, land in the catch,
 * fail the test and give null.
 */
#include "support/files/xlsx_readback.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/fs_path.h"
#include "support/files/build_paths.h"
#include "support/processes/child_process.h"

namespace ostrel::test {

nlohmann::json inspect_xlsx(const std::filesystem::path& workbook) {
  const std::string script =
      std::string(::ostrel::test::build_paths::source_dir()) + "/tests/support/files/xlsx_readback.py";
  try {
    return nlohmann::json::parse(run_and_capture({"/usr/bin/python3", script, core::path_to_utf8(workbook)}));
  } catch (const std::exception& e) {
    ADD_FAILURE() << "openpyxl could not read " << core::path_to_utf8(workbook) << ": " << e.what();
    return nullptr;
  }
}

}  // namespace ostrel::test
