// Runs a program to its end (no shell), its output appended to a log file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::test {

// The exit code; throws when the program cannot be started.
int run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                const std::filesystem::path& log);

}  // namespace ostrel::test
