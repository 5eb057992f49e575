/*
 * Tests of the file helpers: an atomic write replaces the whole file and leaves nothing beside it,
 * failures come back as errors instead of partial results, and appending keeps bytes unchanged.
 */
#include "core/file_io.h"

#include <gtest/gtest.h>

#include "support/files/temp_dir.h"

namespace ostrel::core {
namespace {

TEST(FileIo, AtomicWriteReplacesWholeAndLeavesNoTemp) {
  test::TempDir dir;
  const auto p = dir / "daily.toml";
  ASSERT_TRUE(write_file_atomic(p, "first long content\n").ok());
  // The shorter second write shows full replacement: leftover bytes of the first content would
  // fail the read below.
  ASSERT_TRUE(write_file_atomic(p, "2\n").ok());
  EXPECT_EQ(*read_file_bytes(p), "2\n");
  size_t n = 0;
  // One entry means no temporary file remains beside the target.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++n;
  }
  EXPECT_EQ(n, 1u);
}

TEST(FileIo, FailuresAreReported) {
  test::TempDir dir;
  dir.write("Reject", "a file where a folder should be");
  // A plain file named Reject blocks every path through it, and a folder of that name too.
  EXPECT_FALSE(write_file_atomic(dir / "Reject/x.txt", "x").ok());
  EXPECT_FALSE(append_file(dir / "Reject/x.txt", "x").ok());
  EXPECT_FALSE(make_directories(dir / "Reject/sub").ok());
  EXPECT_FALSE(make_directories(dir / "Reject").ok());
  EXPECT_FALSE(read_file_bytes(dir / "missing.txt").ok());
  EXPECT_FALSE(read_file_bytes(dir.path()).ok());
  EXPECT_TRUE(make_directories(dir / "a/b/c").ok());
  // Creating folders that already exist counts as success.
  EXPECT_TRUE(make_directories(dir / "a/b/c").ok());
}

TEST(FileIo, AppendKeepsBytesExactly) {
  test::TempDir dir;
  const auto p = dir / "Успешно_x.txt";
  ASSERT_TRUE(append_file(p, "a\n").ok());
  // The CR LF and the two-byte UTF-8 letter must come back unchanged, with no line-end
  // translation.
  ASSERT_TRUE(append_file(p, "б\r\n").ok());
  EXPECT_EQ(*read_file_bytes(p), "a\nб\r\n");
}

}  // namespace
}  // namespace ostrel::core
