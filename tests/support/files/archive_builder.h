// ZIP and gzip-compressed tar archives built in memory (libarchive), for driver downloads.
#pragma once

#include <string>
#include <vector>

namespace ostrel::test {

struct ArchiveItem {
  enum class Kind { kFile, kDirectory, kSymlink, kHardlink };
  Kind kind = Kind::kFile;
  std::string name;
  std::string content;  // files
  std::string link;     // the target of a symbolic or hard link
};

inline ArchiveItem file_item(std::string name, std::string content) {
  return {ArchiveItem::Kind::kFile, std::move(name), std::move(content), {}};
}

// Entries are stored uncompressed (quick for large executables).
std::string make_zip(const std::vector<ArchiveItem>& items);
std::string make_tar_gz(const std::vector<ArchiveItem>& items);

// The items, then a file `name` of `size` zero bytes written in pieces, gzip at its strongest:
// a few kilobytes per megabyte unpacked.
std::string make_tar_gz_with_zeros(const std::vector<ArchiveItem>& items, const std::string& name, size_t size);

}  // namespace ostrel::test
