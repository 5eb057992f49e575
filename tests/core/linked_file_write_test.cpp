// Files kept behind symbolic links (settings in a synced folder): every writer that renames a
// temporary file into place writes through the link, and the link stays a link.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/buffered_file_writer.h"
#include "core/config.h"
#include "core/file_io.h"
#include "core/xlsx_writer.h"
#include "support/files/temp_dir.h"

namespace ostrel::core {
namespace {

namespace fs = std::filesystem;
using test::read_all;

struct Writer {
  const char* name;
  std::function<Status(const fs::path&)> write;
  std::function<bool(const std::string&)> wrote;  // the bytes are what this writer writes
};

// A config whose saved text carries country_code "375". The settings-file check below can then
// find that line among the written bytes.
AppConfig marked_config() {
  AppConfig c;
  c.country_code = "375";
  return c;
}

// There are four writers: a whole-file write, a buffered writer that needs finish(), a workbook
// checked only by its leading "PK" bytes, and the settings file. Each returns a Status, and the
// tests look only at ok().
const Writer kWriters[] = {
    {"whole-file write", [](const fs::path& p) { return write_file_atomic(p, "new\n"); },
     [](const std::string& b) { return b == "new\n"; }},
    {"buffered writer",
     [](const fs::path& p) -> Status {
       OSTREL_TRY(BufferedFileWriter w, BufferedFileWriter::create(p));
       OSTREL_TRY_STATUS(w.write("buffered\n"));
       return w.finish();
     },
     [](const std::string& b) { return b == "buffered\n"; }},
    {"workbook writer",
     [](const fs::path& p) -> Status {
       OSTREL_TRY(XlsxTableWriter w, XlsxTableWriter::create(p));
       OSTREL_TRY_STATUS(w.write_header({"a"}));
       return w.save();
     },
     [](const std::string& b) { return b.rfind("PK", 0) == 0; }},
    {"settings file", [](const fs::path& p) { return marked_config().save_to_file(p); },
     [](const std::string& b) { return b.find("country_code = \"375\"") != std::string::npos; }},
};

// Counts every entry of one folder, links included, without descending into subfolders. A
// temporary left beside the link or beside the real file raises the count above what the test
// expects.
size_t entries_in(const fs::path& dir) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    (void)e;
    ++n;
  }
  return n;
}

TEST(LinkedFileWrite, EveryWriterWritesThroughTheLinkChainAndKeepsTheLinks) {
  struct Layout {
    const char* name;
    // Makes data/file.x as a link (chain) and returns the real file it ends at.
    std::function<fs::path(const test::TempDir&, const fs::path& link)> make;
  };
  // Three layouts: a relative link, a chain where an absolute link leads to a relative one, and a
  // link to a file that does not exist yet, so the writer has to create it at the chain's end.
  const Layout layouts[] = {
      {"relative link",
       [](const test::TempDir& d, const fs::path& link) {
         const fs::path real = d.write("sync/real", "old\n");
         // The target is relative to the link's own folder, data/, so it climbs one level and
         // enters sync/. Resolving it against the working folder would miss the file.
         fs::create_symlink("../sync/real", link);
         return real;
       }},
      {"absolute link to a relative link",
       [](const test::TempDir& d, const fs::path& link) {
         const fs::path real = d.write("sync/deep/real", "old\n");
         // "deep/real" resolves from sync/, where hop lives. The chain is data/file.x, then
         // sync/hop, then sync/deep/real.
         fs::create_symlink("deep/real", d / "sync/hop");
         fs::create_symlink(d / "sync/hop", link);
         return real;
       }},
      {"link to a file not yet there",
       [](const test::TempDir& d, const fs::path& link) {
         fs::create_directories(d / "sync");
         fs::create_symlink(d / "sync/real", link);
         return d / "sync/real";
       }},
  };
  // Every writer meets every layout: 4 × 3 = 12 runs, each in a fresh temporary folder.
  for (const Writer& w : kWriters) {
    for (const Layout& l : layouts) {
      SCOPED_TRACE(std::string(w.name) + ", " + l.name);
      test::TempDir d;
      fs::create_directories(d / "data");
      const fs::path link = d / "data/file.x";
      const fs::path real = l.make(d, link);
      ASSERT_TRUE(w.write(link).ok());
      // Renaming a temporary file over the link path itself would turn the link into a plain file,
      // and this check catches that.
      EXPECT_TRUE(fs::is_symlink(link));
      EXPECT_TRUE(w.wrote(read_all(real))) << read_all(real).substr(0, 40);
      // No temporary left anywhere; the data folder holds the link alone.
      EXPECT_EQ(entries_in(d / "data"), 1u);
      // This folder is sync/ in the first and third layouts and sync/deep/ in the second, where
      // hop sits one level up. In each case it must hold the real file alone.
      EXPECT_EQ(entries_in(real.parent_path()), 1u);
    }
  }
}

TEST(LinkedFileWrite, ALinkLoopIsAnErrorAndWritesNothing) {
  test::TempDir d;
  // Each link names the other, so resolving either one never ends.
  fs::create_symlink(d / "b", d / "a");
  fs::create_symlink(d / "a", d / "b");
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    EXPECT_FALSE(w.write(d / "a").ok());
    EXPECT_TRUE(fs::is_symlink(d / "a"));
    EXPECT_TRUE(fs::is_symlink(d / "b"));
    // Only the two links remain, so a failing writer left no temporary file and created no file.
    EXPECT_EQ(entries_in(d.path()), 2u);
  }
}

// write_target gives the path that writes land on. A plain file and a path that does not exist
// both come back unchanged.
TEST(LinkedFileWrite, AFileWithoutLinksIsItsOwnTarget) {
  test::TempDir d;
  const fs::path plain = d.write("plain.txt", "x");
  ASSERT_TRUE(write_target(plain).ok());
  EXPECT_EQ(*write_target(plain), plain);
  EXPECT_EQ(*write_target(d / "missing.txt"), d / "missing.txt");
}

}  // namespace
}  // namespace ostrel::core
