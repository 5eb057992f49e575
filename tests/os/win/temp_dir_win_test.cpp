// The tests' temporary folder is removed whole even when a name in it is listed but not found by
// its path: a name with a trailing dot or space (the path rules drop them; a Linux program or the
// extended form makes such names) stands for one that vanished between the listing and its removal.
#include <windows.h>

#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "support/files/temp_dir.h"

namespace ostrel::test {
namespace {

std::wstring extended(const std::filesystem::path& p) { return L"\\\\?\\" + p.wstring(); }

struct Case {
  const char* what;
  std::vector<std::wstring> folders;  // made in this order, the last one holds the file
  std::wstring file;
};

TEST(WindowsTempDir, RemovalEndsWhenAListedNameIsNotFoundByItsPath) {
  const Case cases[] = {
      {"a file with a trailing dot", {L"Журнал"}, L"log."},
      {"a file with a trailing space", {}, L"отчёт "},
      {"a folder with a trailing dot", {L"папка."}, L"файл.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* dir = new TempDir;
    const std::filesystem::path root = dir->path();
    std::filesystem::path at = root;
    for (const auto& folder : c.folders) {
      at /= folder;
      ASSERT_TRUE(CreateDirectoryW(extended(at).c_str(), nullptr)) << GetLastError();
    }
    const HANDLE h = CreateFileW(extended(at / c.file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    CloseHandle(h);

    // The removal runs beside the test, which fails by itself should it never end.
    std::promise<void> removed;
    auto done = removed.get_future();
    std::thread([dir, removed = std::move(removed)]() mutable {
      delete dir;
      removed.set_value();
    }).detach();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the temporary folder's removal did not end within 60 s";
    EXPECT_EQ(GetFileAttributesW(extended(root).c_str()), INVALID_FILE_ATTRIBUTES) << "the folder is left";
  }
}

}  // namespace
}  // namespace ostrel::test
