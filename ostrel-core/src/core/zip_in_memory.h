// Read-only access to the entries of a .zip archive held in memory. Nothing is extracted to
// disk; every read is capped, so a small archive cannot unpack into gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace ostrel::core {

struct ZipLimits {
  size_t max_entry_bytes = size_t{256} << 20;  // uncompressed size of one entry
  size_t max_entries = 10000;                  // entries listed in the archive
};

class ZipInMemory {
 public:
  // Lists the archive's regular-file entries. Fails when the bytes are not a zip archive or
  // hold more entries than the limit.
  static Result<ZipInMemory> open(std::string bytes, const ZipLimits& limits = {});

  // Entry names as stored ("\" turned into "/"), in archive order.
  const std::vector<std::string>& names() const { return names_; }

  // Index of the entry whose name equals `name` ignoring ASCII letter case and a leading "/";
  // -1 when there is none.
  long find(std::string_view name) const;

  // The uncompressed size the archive declares for entry `index` (0 when unknown). Only a
  // hint: reads never trust it.
  uint64_t declared_size(size_t index) const { return index < sizes_.size() ? sizes_[index] : 0; }

  // The uncompressed bytes of entry `index` (an index into names()).
  Result<std::string> read(size_t index) const;

  // The same bytes handed over in pieces as they are unpacked, so a large entry is never held
  // whole. `sink` returns false to stop early (read_chunks then succeeds).
  Status read_chunks(size_t index, const std::function<bool(const char* data, size_t size)>& sink) const;

  // As read_chunks, with the unpacking done on a thread of its own a few pieces ahead of
  // `sink`, which is called on the caller's thread: for a reader that costs about as much
  // as the unpacking. An exception `sink` throws comes out here, the thread ended first.
  Status read_chunks_ahead(size_t index, const std::function<bool(const char* data, size_t size)>& sink) const;

 private:
  ZipInMemory() = default;

  std::string bytes_;
  ZipLimits limits_;
  std::vector<std::string> names_;
  std::vector<size_t> header_index_;
  std::vector<uint64_t> sizes_;  // position of each listed entry among all headers
};

}  // namespace ostrel::core
