/*
 * Packs one recipient's named values into a single heap block of length-prefixed bytes, and reads
 * them back through an iterator that decodes in place. from_entries sorts entries and removes
 * duplicate names before make_block writes the block. Lookups, size and iteration all walk the
 * block from its start. set rebuilds the whole block. Because the encoding of sorted, unique
 * entries is fixed, equality is a plain byte comparison.
 */
#include "core/recipient_fields.h"

#include <algorithm>
#include <cstring>

namespace ostrel::core {
namespace {

// Counts the bytes put_length will write: 7 bits per byte, so 127 takes 1 byte and 300 takes 2
// (0xAC, 0x02).
size_t length_bytes(size_t n) {
  size_t bytes = 1;
  while (n >= 0x80) {
    n >>= 7;
    ++bytes;
  }
  return bytes;
}

char* put_length(char* out, size_t n) {
  while (n >= 0x80) {
    *out++ = static_cast<char>((n & 0x7F) | 0x80);
    n >>= 7;
  }
  *out++ = static_cast<char>(n);
  return out;
}

// The inverse of put_length: it advances `at` past the length and stops at the first byte without
// the high bit.
size_t take_length(const char*& at) {
  size_t n = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*at++);
    n |= static_cast<size_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return n;
  }
}

std::string_view take_text(const char*& at) {
  const size_t n = take_length(at);
  const std::string_view text(at, n);
  at += n;
  return text;
}

// The entries' bytes and where they end, after the leading length.
struct Span {
  const char* begin = nullptr;
  const char* end = nullptr;
};

Span entries_of(const char* block) {
  // A null block yields two null pointers, so begin() equals end() when the fields are empty.
  if (!block) return {};
  const char* at = block;
  const size_t n = take_length(at);
  return {at, at + n};
}

// A block holding `entries`, which are sorted by name and unique; none when they are empty.
std::unique_ptr<char[]> make_block(const std::vector<RecipientFields::Entry>& entries) {
  // An empty list gives no block, which is exactly what empty() tests.
  if (entries.empty()) return nullptr;
  size_t body = 0;
  for (const auto& [name, value] : entries) {
    body += length_bytes(name.size()) + name.size() + length_bytes(value.size()) + value.size();
  }
  // The bytes start uninitialized; the loop below fills every one, since body was summed the same
  // way the entries are written.
  auto block = std::make_unique_for_overwrite<char[]>(length_bytes(body) + body);
  char* out = put_length(block.get(), body);
  for (const auto& [name, value] : entries) {
    out = put_length(out, name.size());
    out = std::copy(name.begin(), name.end(), out);
    out = put_length(out, value.size());
    out = std::copy(value.begin(), value.end(), out);
  }
  return block;
}

size_t block_size(const char* block) {
  if (!block) return 0;
  const Span s = entries_of(block);
  return static_cast<size_t>(s.end - block);
}

}  // namespace

RecipientFields::Entry RecipientFields::const_iterator::operator*() const {
  // The decoding works on a copy of at_, so dereferencing does not move the iterator; the views
  // point into the block.
  const char* at = at_;
  const std::string_view name = take_text(at);
  return {name, take_text(at)};
}

RecipientFields::const_iterator& RecipientFields::const_iterator::operator++() {
  take_text(at_);
  take_text(at_);
  return *this;
}

RecipientFields::RecipientFields(std::initializer_list<Entry> entries) {
  std::vector<Entry> list(entries);
  *this = from_entries(list);
}

RecipientFields::RecipientFields(const RecipientFields& other) {
  // A source with no block gives 0 here, so the copy also stays without a block.
  if (const size_t n = block_size(other.block_.get())) {
    block_ = std::make_unique_for_overwrite<char[]>(n);
    std::memcpy(block_.get(), other.block_.get(), n);
  }
}

RecipientFields& RecipientFields::operator=(const RecipientFields& other) {
  // Builds a full copy first, then move-assigns it, so the old block is freed only after the copy
  // exists.
  if (this != &other) *this = RecipientFields(other);
  return *this;
}

RecipientFields RecipientFields::from_entries(std::vector<Entry>& entries) {
  // stable_sort keeps the given order among equal names, so "last" means last as passed: {b=1,
  // a=2, b=3} ends as {a=2, b=3}.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
  // Of equal names the last one stays: move each kept entry over the ones it follows.
  size_t kept = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (kept > 0 && entries[kept - 1].first == entries[i].first) {
      entries[kept - 1] = entries[i];
    } else {
      entries[kept++] = entries[i];
    }
  }
  entries.resize(kept);
  RecipientFields out;
  out.block_ = make_block(entries);
  return out;
}

// Counts by walking every entry, so it is linear in the number of entries.
size_t RecipientFields::size() const { return static_cast<size_t>(std::distance(begin(), end())); }

std::optional<std::string_view> RecipientFields::find(std::string_view name) const {
  for (const auto& [key, value] : *this) {
    if (key == name) return value;
    // Entries ascend by name, so the search can stop once it passes `name`.
    if (key > name) break;
  }
  return std::nullopt;
}

void RecipientFields::set(std::string_view name, std::string_view value) {
  // These views point into the current block. from_entries builds the new block before the
  // assignment frees the old one, and the added entry is last, so it replaces any existing value.
  std::vector<Entry> entries(begin(), end());
  entries.emplace_back(name, value);
  *this = from_entries(entries);
}

RecipientFields::const_iterator RecipientFields::begin() const {
  return const_iterator(entries_of(block_.get()).begin);
}

RecipientFields::const_iterator RecipientFields::end() const { return const_iterator(entries_of(block_.get()).end); }

bool RecipientFields::operator==(const RecipientFields& other) const {
  // Comparing bytes is enough because the same sorted, unique entries always encode to the same
  // bytes.
  const size_t n = block_size(block_.get());
  return n == block_size(other.block_.get()) && (n == 0 || std::memcmp(block_.get(), other.block_.get(), n) == 0);
}

}  // namespace ostrel::core
