/*
 * Tests where the program keeps its data and the folders it needs there. The data folder is the
 * executable's folder; it falls back to the current folder, and to "." when that folder no longer
 * exists. data_dir_for_executable takes the executable path as an argument, so each fallback can
 * be reached with chosen paths. ensure_standard_dirs creates five subfolders in a fixed order and
 * stops at the first one that fails.
 */
#include "core/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "core/fs_path.h"
#include "core/platform/exe_path.h"
#include "support/files/temp_dir.h"

namespace ostrel::core {
namespace {

namespace fs = std::filesystem;

TEST(AppDataDir, IsTheFolderOfTheTestProgram) {
  // program_invocation_name is the glibc global holding argv[0].
  const fs::path invoked = program_invocation_name;  // argv[0], as the test was started
  const fs::path dir = app_data_dir();
  EXPECT_TRUE(dir.is_absolute()) << dir;
  // argv[0] may be relative, so the files are compared with equivalent rather than as path text.
  EXPECT_TRUE(fs::equivalent(dir / invoked.filename(), invoked)) << dir;

  const auto exe = platform::executable_path();
  ASSERT_TRUE(exe.has_value());
  EXPECT_EQ(exe->filename(), invoked.filename());
  EXPECT_EQ(exe->parent_path(), dir);
}

TEST(AppDataDir, FallsBackToTheCurrentFolder) {
  const fs::path cwd = fs::current_path();
  struct Case {
    std::optional<fs::path> exe;
    fs::path dir;
  };
  // A path with a parent folder yields that parent. An absent path, a bare name, and the root "/"
  // all yield the current folder.
  const Case cases[] = {
      {fs::path("/opt/velisto/velisto"), "/opt/velisto"},
      {path_from_utf8("/home/u/Рассылка/velisto"), path_from_utf8("/home/u/Рассылка")},
      {fs::path("bin/velisto"), "bin"},
      {std::nullopt, cwd},
      {fs::path("velisto"), cwd},  // no parent folder
      {fs::path("/"), cwd},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(data_dir_for_executable(c.exe), c.dir) << (c.exe ? c.exe->string() : "none");
  }
}

TEST(AppDataDir, DotWhenTheCurrentFolderIsGone) {
  const fs::path back = fs::current_path();
  {
    test::TempDir dir;
    const fs::path gone = dir / "gone";
    fs::create_directory(gone);
    // The test enters a folder and deletes it while inside, so the current folder can no longer be
    // found.
    ASSERT_EQ(::chdir(gone.c_str()), 0);
    fs::remove(gone);
    EXPECT_EQ(data_dir_for_executable(std::nullopt), fs::path("."));
    // Go back before TempDir is destroyed, so its cleanup and later tests run from the original
    // folder.
    ASSERT_EQ(::chdir(back.c_str()), 0);
  }
  EXPECT_EQ(fs::current_path(), back);
}

TEST(StandardDirs, AllCreatedWithMissingParents) {
  test::TempDir dir;
  const fs::path base = dir / "Данные/velisto";
  ASSERT_TRUE(ensure_standard_dirs(base).ok());
  // Five folders are created along with the missing parents of base, whose names are not ASCII.
  for (const char* name : {"Reports", "Reject", "Logs", "Templates", "Avito"}) {
    EXPECT_TRUE(fs::is_directory(base / name)) << name;
  }
  EXPECT_TRUE(ensure_standard_dirs(base).ok()) << "existing folders are no failure";
}

TEST(StandardDirs, FirstFailureStopsTheSequence) {
  test::TempDir dir;
  // A plain file named Reject makes the second folder fail. Reports, which comes first, still
  // exists, and the three after Reject are never tried.
  dir.write("Reject", "a file where the folder should be");
  const Status made = ensure_standard_dirs(dir.path());
  ASSERT_FALSE(made.ok());
  // The chain holds a single error, the underlying cause, with no context wrapped around it.
  EXPECT_EQ(made.error().chain().size(), 1u) << "the cause, without a context";
  EXPECT_FALSE(made.error().display().empty());
  EXPECT_TRUE(fs::is_directory(dir / "Reports"));
  EXPECT_TRUE(fs::is_regular_file(dir / "Reject"));
  for (const char* name : {"Logs", "Templates", "Avito"}) EXPECT_FALSE(fs::exists(dir / name)) << name;
}

}  // namespace
}  // namespace ostrel::core
