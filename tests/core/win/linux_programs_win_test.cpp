// Debian's programs started from a Windows test program through the Linux launcher
// (support/processes/win/child_process.cpp): arguments and paths arrive whole, stdout and the exit code
// come back, and closing stdin ends a helper.
#include <gtest/gtest.h>

#include "core/fs_path.h"
#include "support/files/temp_dir.h"
#include "support/processes/child_process.h"
#include "support/processes/linux_only.h"
#include "support/processes/wait_until.h"
#include "support/servers/smtp_server.h"

namespace ostrel::test {
namespace {

TEST(WindowsLinuxPrograms, PathsAreMappedAndClosingStdinEndsTheHelper) {
  OSTREL_NEEDS_LINUX_PROGRAM("Debian's Python");
  TempDir dir;
  const auto folder = dir / "Папка с пробелами";
  std::filesystem::create_directories(folder);
  const auto done = folder / core::path_from_utf8("закрыто.txt");
  {
    ChildProcess helper({kPython, "-u", "-c",
                         "import sys\n"
                         "print(sys.argv[1])\n"
                         "sys.stdin.read()\n"
                         "open(sys.argv[1], 'w', encoding='utf-8').write('stdin closed')\n",
                         core::path_to_utf8(done)});
    const std::string linux_path = helper.read_line();
    // Handed back untranslated: the Linux name of the file in the wine prefix.
    EXPECT_EQ(linux_path.front(), '/') << linux_path;
    EXPECT_NE(linux_path.find("/drive_c/"), std::string::npos) << linux_path;
    EXPECT_TRUE(linux_path.ends_with("/Папка с пробелами/закрыто.txt")) << linux_path;
    EXPECT_FALSE(std::filesystem::exists(done));
  }
  EXPECT_EQ(read_all(done), "stdin closed");
}

TEST(WindowsLinuxPrograms, ReadLineTimesOutAndTheDestructorKills) {
  OSTREL_NEEDS_LINUX_PROGRAM("Debian's Python");
  TempDir dir;
  const auto pid_file = dir / "pid";
  {
    // Writes its process id, then neither prints nor reads stdin.
    ChildProcess silent({kPython, "-c",
                         "import os, sys, time\n"
                         "open(sys.argv[1] + '.tmp', 'w').write(str(os.getpid()))\n"
                         "os.rename(sys.argv[1] + '.tmp', sys.argv[1])\n"
                         "time.sleep(600)\n",
                         core::path_to_utf8(pid_file)});
    ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(pid_file); }));
    EXPECT_THROW(silent.read_line(std::chrono::milliseconds(100)), std::runtime_error);
  }
  const std::string pid = read_all(pid_file);
  // Gone (or a zombie) once the launcher has killed it.
  const std::string state =
      "import sys\ntry:\n print(open('/proc/' + sys.argv[1] + '/stat').read().rsplit(')', 1)[1].split()[0])\n"
      "except OSError:\n print('gone')\n";
  EXPECT_TRUE(wait_until([&] {
    const std::string s = run_and_capture({kPython, "-c", state, pid});
    return s == "gone\n" || s == "Z\n";
  })) << pid;
}

TEST(WindowsLinuxPrograms, RunAndCaptureGivesStdoutOrTheFailure) {
  OSTREL_NEEDS_LINUX_PROGRAM("Debian's Python");
  EXPECT_EQ(run_and_capture({kPython, "-c", "import sys; sys.stdout.write(sys.argv[1] * 2)", "ёж "}), "ёж ёж ");
  try {
    run_and_capture({kPython, "-c", "import sys; sys.stderr.write('сломалось'); sys.exit(3)"});
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("exit 3"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("сломалось"), std::string::npos) << e.what();
  }
  EXPECT_THROW(run_and_capture({"/no/such/program"}), std::runtime_error);
}

}  // namespace
}  // namespace ostrel::test
