#include "driver_manager/archive.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/files/archive_builder.h"
#include "support/files/temp_dir.h"
#include "support/files/zip_builder.h"

namespace ostrel::gui::driver_manager {
namespace {

using test::ArchiveItem;
using test::file_item;
using Kind = ArchiveItem::Kind;

ArchiveItem symlink_item(std::string name, std::string target) {
  return {Kind::kSymlink, std::move(name), {}, std::move(target)};
}
ArchiveItem dir_item(std::string name) { return {Kind::kDirectory, std::move(name), {}, {}}; }
ArchiveItem hardlink_item(std::string name, std::string target) {
  return {Kind::kHardlink, std::move(name), {}, std::move(target)};
}

struct ArchiveCase {
  const char* what;
  std::vector<ArchiveItem> items;
  const char* expected;  // content written, or nullptr when the file must not be found
};

std::vector<ArchiveCase> cases_for(const std::string& exe) {
  std::vector<ArchiveCase> cases = {
      {"in a subfolder", {file_item("LICENSE", "text"), file_item("driver-linux64/" + exe, "ELF-1")}, "ELF-1"},
      {"at the top", {file_item(exe, "ELF-2")}, "ELF-2"},
      {"first match wins", {file_item("a/" + exe, "first"), file_item("b/" + exe, "second")}, "first"},
      {"symlink skipped", {symlink_item("d/" + exe, "/etc/passwd"), file_item("e/" + exe, "real")}, "real"},
      {"only a symlink", {symlink_item(exe, "/etc/passwd")}, nullptr},
      {"a folder of that name", {dir_item(exe + "/"), file_item(exe + "/inner", "x")}, nullptr},
      {"escaping path", {file_item("../../escape/" + exe, "climber")}, "climber"},
      {"absolute path", {file_item("/tmp/abs/" + exe, "absolute")}, "absolute"},
      {"backslash folders", {file_item("win\\" + exe, "backslash")}, "backslash"},
      {"similar names only", {file_item(exe + ".sig", "s"), file_item("x" + exe, "x")}, nullptr},
  };
  return cases;
}

void check_folder_holds_only(const std::filesystem::path& dir, const std::filesystem::path& exe, bool present) {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    ++n;
    EXPECT_EQ(e.path(), exe) << "stray file " << e.path();
  }
  EXPECT_EQ(n, present ? 1u : 0u);
}

TEST(DriverArchive, ZipTable) {
  for (const auto& c : cases_for("chromedriver")) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const auto drivers = dir / "data/drivers";
    std::filesystem::create_directories(drivers);
    const auto exe = drivers / "chromedriver";
    auto st = extract_driver_zip(test::make_zip(c.items), exe);
    if (c.expected) {
      ASSERT_TRUE(st.ok()) << st.error().full();
      EXPECT_EQ(test::read_all(exe), c.expected);
      EXPECT_FALSE(std::filesystem::is_symlink(exe));
#ifndef _WIN32  // Windows has no execute bit
      const auto perms = std::filesystem::status(exe).permissions();
      EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
#endif
    } else {
      ASSERT_FALSE(st.ok());
      EXPECT_EQ(st.error().display(), "в архиве не найден chromedriver");
    }
    check_folder_holds_only(drivers, exe, c.expected != nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir / "escape"));
    EXPECT_FALSE(std::filesystem::exists(dir / "data/escape"));
  }
}

TEST(DriverArchive, TarGzTable) {
  auto cases = cases_for("geckodriver");
  // ZIP has no hard links; tar does.
  cases.push_back({"hard link skipped", {file_item("other", "o"), hardlink_item("z/geckodriver", "other")}, nullptr});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const auto drivers = dir / "data/drivers";
    std::filesystem::create_directories(drivers);
    const auto exe = drivers / "geckodriver";
    auto st = extract_driver_tar_gz(test::make_tar_gz(c.items), exe);
    if (c.expected) {
      ASSERT_TRUE(st.ok()) << st.error().full();
      EXPECT_EQ(test::read_all(exe), c.expected);
      EXPECT_FALSE(std::filesystem::is_symlink(exe));
    } else {
      ASSERT_FALSE(st.ok());
      EXPECT_EQ(st.error().display(), "в .tar.gz не найден geckodriver");
    }
    check_folder_holds_only(drivers, exe, c.expected != nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir / "escape"));
    EXPECT_FALSE(std::filesystem::exists(dir / "data/escape"));
  }
}

TEST(DriverArchive, ReplacesWholeOrLeavesTheOldFile) {
  test::TempDir dir;
  const auto exe = dir.write("drivers/chromedriver", "old executable");
  ASSERT_TRUE(extract_driver_zip(test::make_zip({file_item("chromedriver", "new")}), exe).ok());
  EXPECT_EQ(test::read_all(exe), "new");

  // A failed unpack never touches what is there.
  EXPECT_FALSE(extract_driver_zip(test::make_zip({file_item("LICENSE", "x")}), exe).ok());
  EXPECT_FALSE(extract_driver_tar_gz(test::make_tar_gz({file_item("LICENSE", "x")}), exe).ok());
  EXPECT_EQ(test::read_all(exe), "new");

  // The target's folder is created when missing.
  const auto deeper = dir / "a/b/geckodriver";
  ASSERT_TRUE(extract_driver_tar_gz(test::make_tar_gz({file_item("geckodriver", "g")}), deeper).ok());
  EXPECT_EQ(test::read_all(deeper), "g");
}

// Bombs of zeros, against a bound of 1 MB (the product's bound is the same rule, larger).
TEST(DriverArchive, RefusesArchivesThatUnpackPastTheBoundLeavingNothing) {
  constexpr size_t kBound = 1u << 20;
  const struct {
    const char* what;
    std::string archive;
    bool zip;
    bool taken;
  } cases[] = {
      {"zip: the driver at the bound", test::make_zip_with_zeros({}, "d/chromedriver", kBound), true, true},
      {"zip: the driver one byte past it", test::make_zip_with_zeros({}, "d/chromedriver", kBound + 1), true, false},
      {"zip: 64 MB of zeros", test::make_zip_with_zeros({{"LICENSE", "x"}}, "chromedriver", 64u << 20), true, false},
      {"tar.gz: the driver at the bound", test::make_tar_gz_with_zeros({}, "chromedriver", kBound), false, true},
      {"tar.gz: 64 MB of zeros", test::make_tar_gz_with_zeros({}, "chromedriver", 64u << 20), false, false},
      // Passing over an entry unpacks it too.
      {"tar.gz: 64 MB of zeros passed over", test::make_tar_gz_with_zeros({}, "LICENSE", 64u << 20), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const auto drivers = dir / "drivers";
    std::filesystem::create_directories(drivers);
    const auto exe = drivers / "chromedriver";
    auto st = c.zip ? extract_driver_zip(c.archive, exe, kBound) : extract_driver_tar_gz(c.archive, exe, kBound);
    if (c.taken) {
      ASSERT_TRUE(st.ok()) << st.error().full();
      EXPECT_EQ(std::filesystem::file_size(exe), kBound);
    } else {
      ASSERT_FALSE(st.ok());
      EXPECT_EQ(st.error().display(),
                "архив драйвера распаковывается больше чем в 1 МБ: он испорчен или в нём не драйвер");
    }
    check_folder_holds_only(drivers, exe, c.taken);
  }
}

TEST(DriverArchive, BadInputs) {
  test::TempDir dir;
  const auto exe = dir / "chromedriver";
  auto not_zip = extract_driver_zip("definitely not an archive", exe);
  ASSERT_FALSE(not_zip.ok());
  EXPECT_EQ(not_zip.error().display(), "zip chromedriver");

  auto not_tar = extract_driver_tar_gz("definitely not an archive", exe);
  ASSERT_FALSE(not_tar.ok());
  EXPECT_EQ(not_tar.error().display(), "tar entries");

  // A gzip stream cut short.
  const std::string tgz = test::make_tar_gz({file_item("geckodriver", std::string(200000, 'g'))});
  auto cut = extract_driver_tar_gz(tgz.substr(0, tgz.size() / 2), dir / "geckodriver");
  ASSERT_FALSE(cut.ok());
  EXPECT_FALSE(std::filesystem::exists(dir / "geckodriver"));

  // A target whose file name is not text.
  const std::filesystem::path bad_name = dir.path() / test::name_not_text();
  auto zip_name = extract_driver_zip(test::make_zip({file_item("chromedriver", "x")}), bad_name);
  ASSERT_FALSE(zip_name.ok());
  EXPECT_EQ(zip_name.error().display(), "имя exe");
  auto tar_name = extract_driver_tar_gz(test::make_tar_gz({file_item("geckodriver", "x")}), bad_name);
  ASSERT_FALSE(tar_name.ok());
  EXPECT_EQ(tar_name.error().display(), "имя exe");
}

}  // namespace
}  // namespace ostrel::gui::driver_manager
