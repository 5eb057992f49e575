/*
 * Returns the paths the build compiles in as OSTREL_* macros; Windows builds get a helper program,
 * other systems the window probe, the screenshot program and the screenshot folder.
 */
#include "support/files/build_paths.h"

namespace ostrel::test::build_paths {

const char* source_dir() { return OSTREL_SOURCE_DIR; }
const char* test_data_dir() { return OSTREL_TEST_DATA_DIR; }
const char* fake_webdriver_exe() { return OSTREL_FAKE_WEBDRIVER; }
const char* velisto_exe() { return OSTREL_VELISTO_EXE; }
#ifdef _WIN32
const char* win_helper_exe() { return OSTREL_WIN_HELPER_EXE; }
#else
const char* window_probe_exe() { return OSTREL_WINDOW_PROBE_EXE; }
const char* ui_screenshots_exe() { return OSTREL_UI_SCREENSHOTS_EXE; }
const char* screenshot_dir() { return OSTREL_SCREENSHOT_DIR; }
#endif

}  // namespace ostrel::test::build_paths
