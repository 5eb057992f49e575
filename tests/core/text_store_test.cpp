#include "core/text_store.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "core/allocation_guard.h"
#include "core/result.h"

namespace ostrel::core {
namespace {

// Past its bound a store keeps nothing more and throws as when memory runs out, so a list past
// 4 GiB ends its import with the memory error instead of numbering its texts wrongly.
TEST(TextStore, PastItsBoundNothingIsKeptAndTheImportFails) {
  TextStore store(10);
  EXPECT_EQ(store.add("abcd"), 0u);
  EXPECT_EQ(store.add(""), 1u);
  EXPECT_EQ(store.add("efghij"), 2u);  // exactly the bound
  EXPECT_THROW(store.add("k"), std::bad_alloc);
  EXPECT_EQ(store.size(), 3u);
  EXPECT_EQ(store.byte_size(), 10u);
  EXPECT_EQ(store.at(0), "abcd");
  EXPECT_EQ(store.at(1), "");
  EXPECT_EQ(store.at(2), "efghij");
  EXPECT_EQ(store.add(""), 3u);  // an empty text still fits

  store.reserve(4, size_t{1} << 40);  // a bound, not the figure asked for, is reserved

  const Result<int> loaded = guard_allocation("list.txt", [&]() -> Result<int> {
    store.add("past the bound");
    return 1;
  });
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error().display(),
            "не хватило памяти, чтобы прочитать list.txt — закройте другие программы или разделите файл на части");
  EXPECT_EQ(TextStore().add(std::string(1000, 'x')), 0u);  // the default bound is 4 GiB
}

// A store of megabytes lives in blocks of its own (core/big_block.h); it reads back the same,
// copied and moved, as it grows past them.
TEST(TextStore, LargeStoresReadBackAsTheyGrow) {
  TextStore store;
  std::string expected;
  for (size_t i = 0; i < 40000; ++i) {
    const std::string text(100 + i % 7, static_cast<char>('a' + i % 26));
    EXPECT_EQ(store.add(text), i);
    expected += text;
  }
  ASSERT_GT(store.byte_size(), size_t{2} << 20);
  EXPECT_EQ(store.byte_size(), expected.size());
  const TextStore copy = store;
  const TextStore moved = std::move(store);
  for (const TextStore* s : {&copy, &moved}) {
    size_t at = 0;
    for (size_t i = 0; i < s->size(); ++i) {
      ASSERT_EQ(s->at(i), std::string_view(expected).substr(at, 100 + i % 7)) << i;
      at += 100 + i % 7;
    }
  }
}

}  // namespace
}  // namespace ostrel::core
