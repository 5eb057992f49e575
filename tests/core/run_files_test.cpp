// The names of every file a run writes, and what tells whether they can be written where they
// are: folders made, and the mishaps a user with every right still meets (a file where a folder
// belongs, a folder where a file belongs).
#include <gtest/gtest.h>

#include "core/fs_path.h"
#include "core/run_files.h"
#include "support/files/temp_dir.h"

namespace ostrel::core {
namespace {

namespace fs = std::filesystem;

std::string u8(const fs::path& p) { return path_display(p); }

TEST(RunFileNames, EveryKindByItsStamps) {
  const fs::path d = "data";
  struct Case {
    RunKind kind;
    const char *success, *reject, *counter, *ledger, *report, *end_reject;
  };
  const Case cases[] = {
      {RunKind::Broadcast, "Reports/Успешно_s_.txt", "Reject/Отказы_s_.txt", "daily.toml", "",
       "Reports/Рассылка_e.xlsx", "Reject/Отказы_Рассылка_e.txt"},
      {RunKind::Avito, "", "Reject/Отказы_avito_s_.txt", "daily_avito.toml", "Avito/contacted.json",
       "Reports/Авито_e.xlsx", "Reject/Отказы_Авито_e.txt"},
      {RunKind::Email, "Reports/Email_Успешно_s_.txt", "Reject/Email_Отказы_s_.txt", "daily_email.toml", "",
       "Reports/Email_e.xlsx", "Reject/Отказы_Email_e.txt"},
  };
  const auto in_data = [&](std::string_view relative) {
    return relative.empty() ? fs::path() : d / test::utf8_path(relative);
  };
  for (const Case& c : cases) {
    const RunFiles files = run_files(d, c.kind, "s_");
    EXPECT_EQ(files.success_lines, in_data(c.success));
    EXPECT_EQ(files.reject_lines, in_data(c.reject));
    EXPECT_EQ(files.counter, in_data(c.counter));
    EXPECT_EQ(counter_file(d, c.kind), in_data(c.counter));
    EXPECT_EQ(files.ledger, in_data(c.ledger));
    const RunOutputPaths end = end_of_run_paths(d, c.kind, "e");
    EXPECT_EQ(end.report, in_data(c.report));
    EXPECT_EQ(end.reject, in_data(c.end_reject));
  }
}

TEST(RunFolders, AreMadeForEveryFileAndAFileInTheWayIsNamed) {
  test::TempDir dir;
  const Result<RunFiles> files = make_run_files(dir.path(), RunKind::Avito, "s_");
  ASSERT_TRUE(files.ok()) << files.error().full();
  EXPECT_EQ(*files, run_files(dir.path(), RunKind::Avito, "s_"));
  EXPECT_TRUE(fs::is_directory(dir / "Reject"));
  EXPECT_TRUE(fs::is_directory(dir / "Avito"));
  EXPECT_FALSE(fs::exists(dir / "Reports"));  // an Avito run has no lines of sends that went

  fs::remove_all(dir / "Reject");
  test::write_file(dir / "Reject", "");
  const Result<RunFiles> made = make_run_files(dir.path(), RunKind::Avito, "s_");
  ASSERT_FALSE(made.ok());
  EXPECT_TRUE(made.error().display().starts_with(u8(dir / "Reject") + ": ")) << made.error().display();
}

TEST(RunFilesWritable, TheMishapsOfAFolderThatCannotTakeThem) {
  test::TempDir dir;
  const RunFiles files = run_files(dir.path(), RunKind::Avito, "s_");
  // A fresh folder takes them all, and the check leaves nothing behind but the folders.
  ASSERT_TRUE(check_run_files(files).ok());
  EXPECT_FALSE(fs::exists(files.counter));
  EXPECT_TRUE(fs::is_empty(dir / "Avito"));
  EXPECT_TRUE(fs::is_empty(dir / "Reject"));
  // An existing counter is opened for writing and stays as it is.
  test::write_file(files.counter, "date = \"2026-12-16\"\ncount = 7\n");
  ASSERT_TRUE(check_run_files(files).ok());
  EXPECT_EQ(test::read_all(files.counter), "date = \"2026-12-16\"\ncount = 7\n");

  struct Case {
    const char* what;
    fs::path file_at, folder_at, named;
  };
  const Case cases[] = {
      {"the counter is a folder", {}, files.counter, files.counter},
      {"the ledger's folder is a file", dir / "Avito", {}, dir / "Avito"},
      {"the reject lines' folder is a file", dir / "Reject", {}, dir / "Reject"},
      {"the data folder is a file", dir.path(), {}, dir.path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir.path());
    fs::create_directories(dir.path().parent_path());
    if (!c.file_at.empty()) {
      if (c.file_at != dir.path()) fs::create_directories(dir.path());
      test::write_file(c.file_at, "");
    }
    if (!c.folder_at.empty()) fs::create_directories(c.folder_at);
    const Status st = check_run_files(files);
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().display().starts_with(u8(c.named) + ": ")) << st.error().display();
  }
}

}  // namespace
}  // namespace ostrel::core
