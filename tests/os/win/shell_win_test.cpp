#include "os/shell.h"

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/fs_path.h"
#include "core/platform/win_error.h"
#include "os/win/win_helper.h"
#include "support/files/temp_dir.h"
#include "support/processes/under_wine.h"
#include "support/processes/wait_until.h"

namespace ostrel::gui::os {
namespace {

// A file type of this user whose "open" command is the helper recording what it was given. Its
// names carry this process's id: the cases run as processes side by side.
class RecordingFileType : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring command =
        L"\"" + test::win_helper_exe().wstring() + L"\" record \"" + record_.wstring() + L"\" \"%1\"";
    roots_ = {HKEY_CURRENT_USER};
    // wine (8.0) reads HKEY_CLASSES_ROOT from the machine's classes alone, without this user's
    // that Windows lays over them; under wine the type is written there too.
    if (test::running_under_wine()) roots_.push_back(HKEY_LOCAL_MACHINE);
    for (HKEY root : roots_) {
      ASSERT_TRUE(set_default(root, ext_key_, prog_id_));
      ASSERT_TRUE(set_default(root, prog_key_ + L"\\shell\\open\\command", command));
    }
  }
  void TearDown() override {
    for (HKEY root : roots_) {
      RegDeleteTreeW(root, ext_key_.c_str());
      RegDeleteTreeW(root, prog_key_.c_str());
    }
  }

  static bool set_default(HKEY root, const std::wstring& key, const std::wstring& value) {
    return RegSetKeyValueW(root, key.c_str(), nullptr, REG_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }

  const std::string ext_ = ".ostreltest" + std::to_string(GetCurrentProcessId());
  const std::wstring prog_id_ = L"OstrelTest.Recorder" + std::to_wstring(GetCurrentProcessId());
  const std::wstring ext_key_ = L"Software\\Classes\\" + std::wstring(ext_.begin(), ext_.end());
  const std::wstring prog_key_ = L"Software\\Classes\\" + prog_id_;
  std::vector<HKEY> roots_;
  test::TempDir dir_;
  std::filesystem::path record_ = dir_ / "получено.txt";
};

TEST_F(RecordingFileType, AFileWithCyrillicFolderAndSpacesReachesItsHandlerWhole) {
  // A Windows path as the file dialogs give it: backslashes only (the shell hands %1 on so).
  const auto file = dir_.write("Отчёты за май/Успешно 15.05" + ext_, "x").make_preferred();
  const std::string target = core::path_to_utf8(file);
  ASSERT_TRUE(open_with_default_handler(target).ok());
  ASSERT_TRUE(test::wait_until([&] { return !test::read_all(record_).empty(); }));
  EXPECT_EQ(test::read_all(record_), target);
}

TEST_F(RecordingFileType, RefusedAndMissingTargetsAreErrors) {
  EXPECT_FALSE(open_with_default_handler("").ok());
  EXPECT_FALSE(open_with_default_handler("-x" + ext_).ok());
  const auto missing = open_with_default_handler(core::path_to_utf8(dir_ / ("нет такого" + ext_)));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().display(), core::platform::win_error_text(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(test::read_all(record_).empty());
}

// A type nobody handles fails outright under wine (Windows may ask the user which program to use
// instead); wine's last error then is not the cause (ERROR_BAD_EXE_FORMAT), the result says it.
TEST_F(RecordingFileType, UnderWineATypeNobodyHandlesIsAMissingAssociation) {
  if (!test::running_under_wine()) GTEST_SKIP() << "Windows may show its \"open with\" dialog";
  const auto unhandled = open_with_default_handler(core::path_to_utf8(dir_.write("без типа.ostrelnone", "x")));
  ASSERT_FALSE(unhandled.ok());
  EXPECT_EQ(unhandled.error().display(), core::platform::win_error_text(ERROR_NO_ASSOCIATION));
}

}  // namespace
}  // namespace ostrel::gui::os
