/*
 * Builds archives in memory through libarchive: build writes each ArchiveItem as an entry,
 * optionally followed by one large file of zero bytes, and append collects the output into a
 * string. ZIP entries are stored uncompressed; tar uses the pax restricted format through gzip, at
 * level 1 normally and level 9 only when the zero file is added. Failures opening the archive or
 * writing a header throw std::runtime_error with libarchive's message.
 */
#include "support/files/archive_builder.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <stdexcept>

namespace ostrel::test {
namespace {

// libarchive's write callback: `user` is the string given to archive_write_open, and returning
// `size` reports every byte as written.
la_ssize_t append(archive*, void* user, const void* data, size_t size) {
  static_cast<std::string*>(user)->append(static_cast<const char*>(data), size);
  return static_cast<la_ssize_t>(size);
}

struct Zeros {
  std::string name;
  size_t size = 0;
};

std::string build(const std::vector<ArchiveItem>& items, bool zip, const Zeros* zeros = nullptr) {
  std::string out;
  archive* a = archive_write_new();
  if (zip) {
    archive_write_set_format_zip(a);
    archive_write_set_options(a, "zip:compression=store");
  } else {
    archive_write_set_format_pax_restricted(a);
    archive_write_add_filter_gzip(a);
    archive_write_set_options(a, zeros ? "gzip:compression-level=9" : "gzip:compression-level=1");
  }
  // A value of 1 stops libarchive padding the last block, so the output ends exactly where the
  // data does.
  archive_write_set_bytes_in_last_block(a, 1);
  if (archive_write_open(a, &out, nullptr, &append, nullptr) != ARCHIVE_OK) {
    throw std::runtime_error(archive_error_string(a));
  }
  for (const auto& item : items) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, item.name.c_str());
    // Every entry gets the same fixed modification time rather than the current time.
    archive_entry_set_mtime(e, 1700000000, 0);
    switch (item.kind) {
      case ArchiveItem::Kind::kFile:
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0755);
        archive_entry_set_size(e, static_cast<la_int64_t>(item.content.size()));
        break;
      case ArchiveItem::Kind::kDirectory:
        archive_entry_set_filetype(e, AE_IFDIR);
        archive_entry_set_perm(e, 0755);
        break;
      case ArchiveItem::Kind::kSymlink:
        archive_entry_set_filetype(e, AE_IFLNK);
        archive_entry_set_perm(e, 0777);
        archive_entry_set_symlink(e, item.link.c_str());
        break;
      case ArchiveItem::Kind::kHardlink:
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0755);
        // A hard link carries no data of its own: size 0 and the target name in `link`.
        archive_entry_set_hardlink(e, item.link.c_str());
        archive_entry_set_size(e, 0);
        break;
    }
    if (archive_write_header(a, e) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a));
    // An empty file is just its header, so no data call is made.
    if (item.kind == ArchiveItem::Kind::kFile && !item.content.empty()) {
      archive_write_data(a, item.content.data(), item.content.size());
    }
    archive_entry_free(e);
  }
  if (zeros) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, zeros->name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0755);
    archive_entry_set_size(e, static_cast<la_int64_t>(zeros->size));
    if (archive_write_header(a, e) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a));
    // The zeros go out in 64 KiB pieces with the last one shortened: size 150000 gives 65536,
    // 65536 and 18928 bytes.
    const std::string piece(64 * 1024, '\0');
    for (size_t done = 0; done < zeros->size; done += piece.size())
      archive_write_data(a, piece.data(), std::min(piece.size(), zeros->size - done));
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

}  // namespace

std::string make_zip(const std::vector<ArchiveItem>& items) { return build(items, true); }
std::string make_tar_gz(const std::vector<ArchiveItem>& items) { return build(items, false); }
std::string make_tar_gz_with_zeros(const std::vector<ArchiveItem>& items, const std::string& name, size_t size) {
  const Zeros zeros{name, size};
  return build(items, false, &zeros);
}

}  // namespace ostrel::test
