#include "core/zip_in_memory.h"

#include "core/byte_size_text.h"

#include <archive.h>
#include <archive_entry.h>
#include <fmt/format.h>

#include <memory>

namespace ostrel::core {
namespace {

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

std::string archive_message(archive* a) {
  const char* text = archive_error_string(a);
  return text ? std::string(text) : std::string("неизвестная ошибка");
}

Result<ArchivePtr> open_archive(const std::string& bytes) {
  ArchivePtr a(archive_read_new());
  if (!a) return make_error("не хватает памяти для чтения архива");
  archive_read_support_format_zip_seekable(a.get());
  if (bytes.empty() || archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    return make_error("файл не является архивом zip");
  }
  return a;
}

std::string normalized_name(std::string_view name) {
  std::string out(name);
  for (char& ch : out) {
    if (ch == '\\') ch = '/';
  }
  size_t start = 0;
  while (start < out.size() && out[start] == '/') ++start;
  return out.substr(start);
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

Result<ZipInMemory> ZipInMemory::open(std::string bytes, const ZipLimits& limits) {
  ZipInMemory zip;
  zip.bytes_ = std::move(bytes);
  zip.limits_ = limits;
  OSTREL_TRY(ArchivePtr a, open_archive(zip.bytes_));
  archive_entry* entry = nullptr;
  size_t position = 0;
  for (;; ++position) {
    const int rc = archive_read_next_header(a.get(), &entry);
    if (rc == ARCHIVE_EOF) break;
    if (rc < ARCHIVE_WARN) {
      if (position == 0) return make_error("файл не является архивом zip");
      return make_error(fmt::format("повреждённый архив zip: {}", archive_message(a.get())));
    }
    if (position >= limits.max_entries) {
      return make_error(fmt::format("в архиве больше {} файлов", limits.max_entries));
    }
    // Folders, links and other special entries are never read.
    if (archive_entry_filetype(entry) != AE_IFREG) continue;
    const char* name = archive_entry_pathname(entry);
    if (!name) continue;
    zip.names_.push_back(normalized_name(name));
    zip.header_index_.push_back(position);
    const la_int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    zip.sizes_.push_back(size > 0 ? static_cast<uint64_t>(size) : 0);
  }
  return zip;
}

long ZipInMemory::find(std::string_view name) const {
  const std::string wanted = normalized_name(name);
  for (size_t i = 0; i < names_.size(); ++i) {
    if (same_name(names_[i], wanted)) return static_cast<long>(i);
  }
  return -1;
}

Status ZipInMemory::read_chunks(size_t index, const std::function<bool(const char*, size_t)>& sink) const {
  if (index >= names_.size()) return make_error("нет такого файла в архиве");
  const std::string& name = names_[index];
  OSTREL_TRY(ArchivePtr a, open_archive(bytes_));
  archive_entry* entry = nullptr;
  for (size_t position = 0; position <= header_index_[index]; ++position) {
    if (archive_read_next_header(a.get(), &entry) < ARCHIVE_WARN) {
      return make_error(fmt::format("повреждённый архив zip: {}", archive_message(a.get())));
    }
  }
  const auto too_big = [&] {
    return make_error(fmt::format("{} распаковывается больше чем в {}", name, byte_size_text(limits_.max_entry_bytes)));
  };
  if (archive_entry_size_is_set(entry)) {
    const la_int64_t declared = archive_entry_size(entry);
    if (declared > 0 && static_cast<uint64_t>(declared) > limits_.max_entry_bytes) return too_big();
  }
  // The blocks come straight from the archive's own buffer, uncopied.
  size_t total = 0;
  for (;;) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    const int rc = archive_read_data_block(a.get(), &block, &size, &offset);
    if (rc == ARCHIVE_EOF) break;
    if (rc < ARCHIVE_WARN) {
      return make_error(fmt::format("не удалось распаковать {}: {}", name, archive_message(a.get())));
    }
    total += size;
    if (total > limits_.max_entry_bytes) return too_big();
    if (size > 0 && !sink(static_cast<const char*>(block), size)) break;
  }
  return {};
}

Result<std::string> ZipInMemory::read(size_t index) const {
  std::string data;
  OSTREL_TRY_STATUS(read_chunks(index, [&](const char* chunk, size_t size) {
    data.append(chunk, size);
    return true;
  }));
  return data;
}

}  // namespace ostrel::core
