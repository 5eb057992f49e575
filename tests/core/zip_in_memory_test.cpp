#include "core/zip_in_memory.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/files/zip_builder.h"

namespace ostrel::core {
namespace {

// Bytes that differ along the entry, so a piece out of order or twice shows.
std::string patterned(size_t size) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
  return out;
}

// Unpacking ahead hands over the same bytes as reading the entry whole, in order, whatever
// the size against the pieces it is handed over in (many pieces make the unpacking wait).
TEST(ZipInMemory, UnpackingAheadGivesTheEntryWholeAndInOrder) {
  for (const size_t size : {size_t{0}, size_t{1}, size_t{65536}, size_t{65537}, size_t{3} << 20}) {
    const std::string data = patterned(size);
    auto zip = ZipInMemory::open(test::make_zip({{"a.txt", "x"}, {"big.txt", data}}));
    ASSERT_TRUE(zip.ok()) << zip.error().full();
    std::string got;
    const Status read = zip->read_chunks_ahead(1, [&](const char* p, size_t n) {
      got.append(p, n);
      return true;
    });
    ASSERT_TRUE(read.ok()) << read.error().full();
    EXPECT_EQ(got.size(), data.size());
    EXPECT_TRUE(got == data) << "bytes of " << size;
  }
}

// A reader that stops, fails or throws ends the unpacking: nothing more comes, and the call
// returns (a past-the-limit entry fails as read_chunks does).
TEST(ZipInMemory, UnpackingAheadEndsWithItsReader) {
  const std::string data = patterned(size_t{2} << 20);
  auto zip = ZipInMemory::open(test::make_zip({{"big.txt", data}}));
  ASSERT_TRUE(zip.ok());

  size_t calls = 0;
  EXPECT_TRUE(zip->read_chunks_ahead(0, [&](const char*, size_t) { return ++calls < 2; }).ok());
  EXPECT_EQ(calls, 2u);

  calls = 0;
  EXPECT_THROW((void)zip->read_chunks_ahead(0,
                                            [&](const char*, size_t) -> bool {
                                              if (++calls == 3) throw std::runtime_error("full");
                                              return true;
                                            }),
               std::runtime_error);
  EXPECT_EQ(calls, 3u);

  auto capped = ZipInMemory::open(test::make_zip_with_zeros({}, "zeros.bin", size_t{8} << 20), ZipLimits{1 << 20});
  ASSERT_TRUE(capped.ok());
  size_t bytes = 0;
  const Status read = capped->read_chunks_ahead(0, [&](const char*, size_t n) {
    bytes += n;
    return true;
  });
  ASSERT_FALSE(read.ok());
  EXPECT_NE(read.error().full().find("zeros.bin"), std::string::npos) << read.error().full();
  EXPECT_LE(bytes, size_t{1} << 20);
}

}  // namespace
}  // namespace ostrel::core
