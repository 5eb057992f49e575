#include "core/stale_temporaries.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/file_io.h"
#include "core/fs_path.h"
#include "support/files/temp_dir.h"

namespace ostrel::core {
namespace {

namespace fs = std::filesystem;

struct Leftover {
  const char* name;
  bool old;      // last written well before the cut-off
  bool removed;  // what the sweep must do with it
};

TEST(StaleTemporaries, OnlyOldFilesOfTheTemporaryPatternGo) {
  test::TempDir dir;
  const Leftover cases[] = {
      {"config.toml.tmp123456_0", true, true},
      {"daily.toml.tmp7_12", true, true},
      {"Отказы_Авито_1.txt.tmp99_3", true, true},
      {"contacted.json.tmp5_6", false, false},  // may be another instance's write in progress
      {"config.toml", true, false},
      {"notes.tmp", true, false},
      {"report.tmp12", true, false},
      {"report.tmp12_", true, false},
      {"report.tmp_12", true, false},
      {"report.tmp1_2x", true, false},
      {".tmp1_2", true, false},
      {"chromedriver.part123", true, false},
  };
  const auto now = fs::file_time_type::clock::now();
  for (const Leftover& c : cases) {
    const fs::path p = dir.write(c.name, "x");
    fs::last_write_time(p, c.old ? now - std::chrono::hours(2) : now);
  }
  // A folder of the pattern and a file in a subfolder stay: only files of the folder itself go.
  fs::create_directories(dir / "x.tmp1_2");
  std::error_code aged;  // wine refuses a folder's time; the folder must stay either way
  fs::last_write_time(dir / "x.tmp1_2", now - std::chrono::hours(2), aged);
  const fs::path nested = dir.write("sub/config.toml.tmp1_2", "x");
  fs::last_write_time(nested, now - std::chrono::hours(2));

  size_t expected = 0;
  for (const Leftover& c : cases) expected += c.removed;
  EXPECT_EQ(remove_stale_temporaries(dir.path(), now - kStaleTemporaryAge), expected);
  for (const Leftover& c : cases) EXPECT_EQ(!fs::exists(dir / c.name), c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(dir / "x.tmp1_2"));
  EXPECT_TRUE(fs::exists(nested));
}

TEST(StaleTemporaries, TheWritersOwnTemporaryNamesMatch) {
  for (const char* target : {"config.toml", "Отказы_Рассылка_1.txt", "contacted.json"}) {
    const fs::path tmp = temp_path_beside(fs::path("/data") / path_from_utf8(target));
    EXPECT_TRUE(is_own_temporary_name(path_to_utf8(tmp.filename()))) << path_to_utf8(tmp);
  }
}

TEST(StaleTemporaries, AMissingFolderRemovesNothing) {
  test::TempDir dir;
  EXPECT_EQ(remove_stale_temporaries(dir / "missing", fs::file_time_type::clock::now()), 0u);
}

}  // namespace
}  // namespace ostrel::core
