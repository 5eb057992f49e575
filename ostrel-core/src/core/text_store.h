// Many texts kept one after another in one buffer, each addressed by its number. Up to 4 GiB
// of text in all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "core/big_block.h"

namespace ostrel::core {

class TextStore {
 public:
  // The most bytes a store holds: its ends are 4-byte numbers.
  static constexpr size_t kMaxBytes = UINT32_MAX;

  TextStore() = default;
  // A store that holds fewer bytes than kMaxBytes (for tests of the bound).
  explicit TextStore(size_t max_bytes) : max_bytes_(max_bytes < kMaxBytes ? max_bytes : kMaxBytes) {}

  // Keeps a copy of `text`; its number. Past the store's bound nothing is kept and
  // std::bad_alloc is thrown, as when memory runs out (an import's allocation guard turns
  // either into its error).
  uint32_t add(std::string_view text) {
    if (text.size() > max_bytes_ - bytes_.size()) throw std::bad_alloc();
    bytes_.append(text);
    ends_.push_back(static_cast<uint32_t>(bytes_.size()));
    return static_cast<uint32_t>(ends_.size() - 1);
  }
  // The text numbered `index` (below size()), valid until the next add.
  std::string_view at(size_t index) const {
    const size_t start = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(bytes_).substr(start, ends_[index] - start);
  }
  size_t size() const { return ends_.size(); }
  // Bytes of all the texts.
  size_t byte_size() const { return bytes_.size(); }
  void reserve(size_t texts, size_t bytes) {
    ends_.reserve(texts);
    bytes_.reserve(bytes < max_bytes_ ? bytes : max_bytes_);
  }
  void clear() {
    bytes_.clear();
    ends_.clear();
  }

 private:
  size_t max_bytes_ = kMaxBytes;
  // Filled once and large: in blocks of their own (core/big_block.h).
  std::basic_string<char, std::char_traits<char>, BigBlockAllocator<char>> bytes_;
  std::vector<uint32_t, BigBlockAllocator<uint32_t>> ends_;
};

}  // namespace ostrel::core
