/*
 * Checks on Windows that the helper, copied into a folder with Cyrillic names and a space, writes
 * that very folder as its data folder, and that the standard subfolders can then be made in it.
 */
#include "core/paths.h"

#include <gtest/gtest.h>

#include "core/fs_path.h"
#include "os/child_process.h"
#include "os/win/win_helper.h"
#include "support/files/temp_dir.h"

namespace ostrel::gui::os {
namespace {

TEST(WindowsDataFolder, IsTheFolderOfTheExecutableUnderACyrillicPath) {
  test::TempDir dir;
  const auto folder = dir / "Программы" / "Велисто 2";
  std::filesystem::create_directories(folder);
  const auto exe = folder / "velisto-копия.exe";
  std::filesystem::copy_file(test::win_helper_exe(), exe);
  const auto out = dir / "папка.txt";
  auto log = OutputFile::open_append(dir / "log.txt");
  auto err = log->duplicate();
  auto child = ChildProcess::spawn(exe, {"data-dir", core::path_to_utf8(out)}, *log, *err);
  ASSERT_TRUE(child.ok()) << child.error().full();
  EXPECT_EQ(*child->wait(), 0);
  // The expected text is the folder the copy sits in, not the helper's build folder, so a match
  // shows the data folder follows the running executable.
  EXPECT_EQ(test::read_all(out), core::path_to_utf8(folder));
  EXPECT_TRUE(core::ensure_standard_dirs(folder).ok());
  for (const auto name : core::kStandardDirs) EXPECT_TRUE(std::filesystem::is_directory(folder / std::string(name)));
}

}  // namespace
}  // namespace ostrel::gui::os
