// Where the build put the files the tests use: the source tree, the test data, the programs the
// tests start. Only build_paths.cpp is compiled with the build's paths, so every other test file
// compiles the same in any clone (and a compiler cache shares it between clones).
#pragma once

namespace ostrel::test::build_paths {

const char* source_dir();
const char* test_data_dir();
const char* fake_webdriver_exe();
const char* velisto_exe();
#ifdef _WIN32
const char* win_helper_exe();
#else
const char* window_probe_exe();
const char* ui_screenshots_exe();
const char* screenshot_dir();
#endif

}  // namespace ostrel::test::build_paths
