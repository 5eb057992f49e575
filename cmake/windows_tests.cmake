# The Windows configuration's tests (included by tests/CMakeLists.txt). They run under wine:
# test.sh, or ctest with this file's emulator. Support files that drive Linux programs have
# twins in the win/ folder beside them (support/processes/win/child_process.cpp starts Debian's
# programs through scripts/windows/linux_launcher.py, which test_windows.sh runs); test files
# that need Linux programs for every case (Chromium, a desktop session, the window probe) are
# left out here, listed with their reason.
# The win/ folders of the tests (core/win, os/win) hold tests of Windows behaviour only.
# Each of the application's programs is one ctest test running all its cases in one process:
# starting a program under wine costs about as much as its cases, and a case per process made
# the Windows part ten times longer. A failed case is named in the program's output.
set(OSTREL_WINDOWS_WHOLE_PROGRAMS app ui email_send net driver_manager startup automation background)
set(OSTREL_WINDOWS_TEST_DIRS core core/win os/win ${OSTREL_WINDOWS_WHOLE_PROGRAMS})

set(POSIX_SUPPORT processes/child_process servers/free_port browser/browser_harness browser/browser_app
    processes/child_group processes/gui_process servers/notification_server processes/fake_webdriver_process
    ui/screenshots)
foreach(name ${POSIX_SUPPORT})
  list(REMOVE_ITEM SUPPORT_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/support/${name}.cpp)
endforeach()
file(GLOB WIN_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*/win/*.cpp)
list(APPEND SUPPORT_SOURCES ${WIN_SUPPORT_SOURCES})

# file (relative to tests/) | why it cannot run in the Windows build
set(LINUX_ONLY_TESTS
  "core/paths_test.cpp|POSIX program name, folders and a removed current folder, os/win tests the data folder"
  "core/secret_protector_test.cpp|libsodium's key file, core/win tests DPAPI instead"
  "core/killed_writer_test.cpp|forks writers and kills them with SIGKILL (POSIX)"
  "core/linked_file_write_test.cpp|makes symbolic links, which Windows gives only to administrators"
  "os/desktop_notification_test.cpp|libnotify over D-Bus (Linux only)"
  "os/child_process_test.cpp|POSIX children (/bin/sh, descriptors), os/win tests the Windows twin"
  "os/port_listeners_test.cpp|starts Debian's Python as the listener, os/win tests the Windows twin"
  "os/shell_test.cpp|fakes xdg-open, os/win tests ShellExecuteW"
  "os/installed_chrome_test.cpp|runs fake Linux browsers"
  "ui/rules/schedule_test.cpp|sets TZ=Europe/Berlin, an IANA name the Windows C runtime does not read"
  "app/app_frame_test.cpp|POSIX signals and /dev/null"
  "app/app_machine_mishaps_test.cpp|forks children, drops their privileges, limits their file size and kills them (POSIX)"
  "app/app_work_line_test.cpp|starts each program run in a forked child and kills it with SIGKILL (POSIX)"
  "app/app_run_end_kill_test.cpp|kills a forked child at each step of a run's end with SIGKILL (POSIX)"
  "app/app_kill_at_every_step_test.cpp|kills forked children at each step of a run and of the start after it with SIGKILL (POSIX)"
  "os/file_dialogs_solo_test.cpp|drives the GTK file chooser with xdotool"
  "automation/page_server_test.cpp|starts Debian's Python page server"
  "automation/browser_session_test.cpp|starts the Linux fake WebDriver server"
  "ui/runner/window_test.cpp|looks at the window with the X11 window probe"
  "ui/tour_test.cpp|the screenshot harness starts Linux programs")
set(OSTREL_LINUX_ONLY_TESTS "")
foreach(entry ${LINUX_ONLY_TESTS})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 file)
  list(GET parts 1 why)
  list(APPEND OSTREL_LINUX_ONLY_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  message(STATUS "Windows build leaves out tests/${file}: ${why}")
endforeach()
# The screenshot harness (Xvfb, the screenshot program) runs Linux programs: its tests stay out.
file(GLOB_RECURSE SCREENSHOT_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*screenshot*_test.cpp)
list(APPEND OSTREL_LINUX_ONLY_TESTS ${SCREENSHOT_TESTS})
message(STATUS "Windows build leaves out the ui/**/*screenshot*_test files: the screenshot harness starts Linux programs")
# Chromium is a Linux program here: every *_browser_test program stays out.
file(GLOB_RECURSE BROWSER_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_browser_test.cpp)
list(APPEND OSTREL_LINUX_ONLY_TESTS ${BROWSER_TESTS})
message(STATUS "Windows build leaves out the *_browser_test programs: they drive Debian's Chromium")

# Test names are listed when ctest runs (under wine), not at build time.
set(OSTREL_DISCOVERY_MODE DISCOVERY_MODE PRE_TEST)
# Paths handed to the programs are the build machine's: wine shows its root as Z:.
set(OSTREL_HOST_ROOT "Z:")

# The helper program the tests of os/win start (arguments, a listener, the data folder, a file
# association's command).
add_executable(ostrel_win_helper ${CMAKE_CURRENT_SOURCE_DIR}/os/win/helper/win_helper.cpp)
target_link_libraries(ostrel_win_helper PRIVATE ostrel_core ws2_32)
target_include_directories(ostrel_win_helper PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_options(ostrel_win_helper PRIVATE -municode)
