#include "os/shell.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "core/fs_path.h"
#include "os/win/win_helper.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ostrel::gui::os {
namespace {

// A file type of this user whose "open" command is the helper recording what it was given.
class RecordingFileType : public ::testing::Test {
 protected:
  static constexpr const wchar_t* kExtKey = L"Software\\Classes\\.ostreltest";
  static constexpr const wchar_t* kProgKey = L"Software\\Classes\\OstrelTest.Recorder";

  void SetUp() override {
    const std::wstring command = L"\"" + test::win_helper_exe().wstring() + L"\" record \"" + record_.wstring() +
                                 L"\" \"%1\"";
    ASSERT_TRUE(set_default(kExtKey, L"OstrelTest.Recorder"));
    ASSERT_TRUE(set_default(std::wstring(kProgKey) + L"\\shell\\open\\command", command));
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kExtKey);
    RegDeleteTreeW(HKEY_CURRENT_USER, kProgKey);
  }

  static bool set_default(const std::wstring& key, const std::wstring& value) {
    return RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), nullptr, REG_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }

  test::TempDir dir_;
  std::filesystem::path record_ = dir_ / "получено.txt";
};

TEST_F(RecordingFileType, AFileWithCyrillicFolderAndSpacesReachesItsHandlerWhole) {
  const auto file = dir_.write("Отчёты за май/Успешно 15.05.ostreltest", "x");
  const std::string target = core::path_to_utf8(file);
  ASSERT_TRUE(open_with_default_handler(target).ok());
  ASSERT_TRUE(test::wait_until([&] { return !test::read_all(record_).empty(); }));
  EXPECT_EQ(test::read_all(record_), target);
}

TEST_F(RecordingFileType, RefusedAndMissingTargetsAreErrors) {
  EXPECT_FALSE(open_with_default_handler("").ok());
  EXPECT_FALSE(open_with_default_handler("-x.ostreltest").ok());
  EXPECT_FALSE(open_with_default_handler(core::path_to_utf8(dir_ / "нет такого.ostreltest")).ok());
  EXPECT_TRUE(test::read_all(record_).empty());
}

}  // namespace
}  // namespace ostrel::gui::os
