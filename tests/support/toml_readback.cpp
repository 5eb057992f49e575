/*
 * Reads a TOML file with Python's tomllib and returns its content as JSON, keeping key order. A
 * failed run or unparsable output fails the current test through EXPECT but still returns.
 */
#include "support/toml_readback.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace ostrel::test {

nlohmann::ordered_json read_with_tomllib(const std::filesystem::path& file) {
  // 2>&1 puts Python's errors into out, which the EXPECT messages print.
  const std::string cmd =
      "/usr/bin/python3 -c 'import json, sys, tomllib; "
      "print(json.dumps(tomllib.load(open(sys.argv[1], \"rb\"))))' '" +
      file.string() + "' 2>&1";
  std::string out;
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return nlohmann::ordered_json();
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  const int status = pclose(pipe);
  EXPECT_EQ(status, 0) << out;
  auto parsed = nlohmann::ordered_json::parse(out, nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << out;
  return parsed;
}

}  // namespace ostrel::test
