/*
 * Runs the system Python's tomllib on a TOML file in a child process that prints the data as JSON,
 * then parses that JSON and keeps its key order. When the child cannot start or exits non-zero,
 * the test is failed without aborting and an empty value comes back.
 */
#include "support/files/toml_readback.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/fs_path.h"
#include "support/processes/child_process.h"

namespace ostrel::test {

nlohmann::ordered_json read_with_tomllib(const std::filesystem::path& file) {
  std::string out;
  try {
    out = run_and_capture({"/usr/bin/python3", "-c",
                           "import json, sys, tomllib; print(json.dumps(tomllib.load(open(sys.argv[1], 'rb'))))",
                           core::path_to_utf8(file)});
  } catch (const std::exception& e) {
    ADD_FAILURE() << "tomllib could not read " << core::path_to_utf8(file) << ": " << e.what();
    return nlohmann::ordered_json();
  }
  // With exceptions turned off, malformed output gives a discarded value instead of throwing, and
  // the expectation below prints the raw text beside the failure.
  auto parsed = nlohmann::ordered_json::parse(out, nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << out;
  return parsed;
}

}  // namespace ostrel::test
