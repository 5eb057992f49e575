// Read-only access to the entries of a .zip archive held in memory. Nothing is extracted to
// disk; every read is capped, so a small archive cannot unpack into gigabytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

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

  // The uncompressed bytes of entry `index` (an index into names()).
  Result<std::string> read(size_t index) const;

 private:
  ZipInMemory() = default;

  std::string bytes_;
  ZipLimits limits_;
  std::vector<std::string> names_;
  std::vector<size_t> header_index_;  // position of each listed entry among all headers
};

}  // namespace ostrel::core
