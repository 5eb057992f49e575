/*
 * Gives read access to a zip archive held in memory through libarchive. open lists the entries
 * once, keeping for each regular file its normalized name, the position of its header among all
 * headers and its declared size; each later read opens the archive again over the same bytes and
 * walks the headers up to that position. read and read_chunks_ahead are built on read_chunks,
 * which counts the unpacked bytes against the limit. read_chunks_ahead runs read_chunks on a
 * worker thread that copies blocks into a ChunkRelay, while the caller's thread takes full slots
 * from it and passes them to the sink.
 */
#include "core/zip_in_memory.h"

#include "core/byte_size_text.h"

#include <archive.h>
#include <archive_entry.h>
#include <fmt/format.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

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

// The seekable zip reader is used; empty bytes are refused before libarchive sees them, with the
// same message as a failed open.
Result<ArchivePtr> open_archive(const std::string& bytes) {
  ArchivePtr a(archive_read_new());
  if (!a) return make_error("не хватает памяти для чтения архива");
  archive_read_support_format_zip_seekable(a.get());
  if (bytes.empty() || archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    return make_error("файл не является архивом zip");
  }
  return a;
}

// Backslashes become slashes and leading slashes are dropped: "\\xl\\a.xml" gives "xl/a.xml".
// Nothing else, such as "." or "..", is changed.
std::string normalized_name(std::string_view name) {
  std::string out(name);
  for (char& ch : out) {
    if (ch == '\\') ch = '/';
  }
  size_t start = 0;
  while (start < out.size() && out[start] == '/') ++start;
  return out.substr(start);
}

// Only ASCII letters are folded; every other byte, including UTF-8, must match exactly.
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
  // position counts every header, folders and links included, so header_index_ matches the count
  // read_chunks walks.
  for (;; ++position) {
    const int rc = archive_read_next_header(a.get(), &entry);
    if (rc == ARCHIVE_EOF) break;
    // Warnings are accepted; a failure on the very first header means the bytes are not a zip
    // archive at all.
    if (rc < ARCHIVE_WARN) {
      if (position == 0) return make_error("файл не является архивом zip");
      return make_error(fmt::format("повреждённый архив zip: {}", archive_message(a.get())));
    }
    // The limit counts every header read, skipped entries included.
    if (position >= limits.max_entries) {
      return make_error(fmt::format("в архиве больше {} файлов", limits.max_entries));
    }
    // Folders, links and other special entries are never read.
    if (archive_entry_filetype(entry) != AE_IFREG) continue;
    const char* name = archive_entry_pathname(entry);
    if (!name) continue;
    zip.names_.push_back(normalized_name(name));
    zip.header_index_.push_back(position);
    // An unset or negative size is stored as 0.
    const la_int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    zip.sizes_.push_back(size > 0 ? static_cast<uint64_t>(size) : 0);
  }
  return zip;
}

// A linear scan; when two names differ only in letter case, the first in archive order wins.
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
  // Reads header_index_[index] + 1 headers, so for stored position 3 it reads headers 0 to 3 and
  // `entry` ends on the wanted one.
  for (size_t position = 0; position <= header_index_[index]; ++position) {
    if (archive_read_next_header(a.get(), &entry) < ARCHIVE_WARN) {
      return make_error(fmt::format("повреждённый архив zip: {}", archive_message(a.get())));
    }
  }
  const auto too_big = [&] {
    return make_error(fmt::format("{} распаковывается больше чем в {}", name, byte_size_text(limits_.max_entry_bytes)));
  };
  // The declared size only lets an oversized entry fail early; the count below applies whatever
  // the header says.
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
    // The running total of unpacked bytes is what enforces the limit, even when the header
    // understated the size.
    if (total > limits_.max_entry_bytes) return too_big();
    // A false from the sink ends the read with success; empty blocks are not passed on.
    if (size > 0 && !sink(static_cast<const char*>(block), size)) break;
  }
  return {};
}

namespace {

// Pieces unpacked ahead of their reader: `kSlots` buffers of `kSlotBytes`, filled by the
// unpacking thread in turn and handed over whole.
class ChunkRelay {
 public:
  // Four slots of 64 KiB, so the worker runs at most 256 KiB ahead of the reader.
  static constexpr size_t kSlots = 4;
  static constexpr size_t kSlotBytes = size_t{64} << 10;

  ChunkRelay() {
    for (auto& slot : slots_) slot.reserve(kSlotBytes);
  }

  // Unpacking side: copies a block into the slot being filled, handing each full one over.
  // False once the reader has stopped.
  bool put(const char* data, size_t size) {
    // A block can cross slots: with 10 KiB free, a 100 KiB block fills the slot, hands it over and
    // goes on into the next one.
    while (size > 0) {
      std::string& slot = slots_[fill_ % kSlots];
      const size_t n = std::min(size, kSlotBytes - slot.size());
      slot.append(data, n);
      data += n;
      size -= n;
      if (slot.size() == kSlotBytes && !hand_over()) return false;
    }
    // The stop flag is read under the lock, so read_chunks learns of a stop after its next block.
    std::lock_guard lock(mutex_);
    return !stopped_;
  }
  // Unpacking side, last: hands over the slot being filled and how the unpacking ended.
  void finish(Status status, std::exception_ptr thrown) {
    std::lock_guard lock(mutex_);
    // A partly filled last slot is counted as handed over, so the reader gets it; done_ wakes a
    // reader waiting for more.
    if (!slots_[fill_ % kSlots].empty()) ++filled_;
    status_ = std::move(status);
    thrown_ = std::move(thrown);
    done_ = true;
    changed_.notify_all();
  }

  // Reading side: the next full slot, or null at the end.
  const std::string* next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return filled_ > read_ || done_; });
    // After done_, slots still unread are returned before the null that ends the loop.
    return filled_ > read_ ? &slots_[read_ % kSlots] : nullptr;
  }
  // Reading side: the slot from next() may be filled again.
  void release() {
    std::lock_guard lock(mutex_);
    // The slot is cleared under the lock before read_ moves on, so the worker always reuses an
    // empty slot.
    slots_[read_ % kSlots].clear();
    ++read_;
    changed_.notify_all();
  }
  // Reading side: no more slots are wanted; the unpacking stops at its next block.
  void stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }
  Status status() {
    // Called after the join; an exception thrown on the worker thread is raised again here.
    if (thrown_) std::rethrow_exception(thrown_);
    return std::move(status_);
  }

 private:
  // Publishes the slot being filled and waits for a free one; false once the reader stopped.
  bool hand_over() {
    std::unique_lock lock(mutex_);
    ++filled_;
    changed_.notify_all();
    // Waits while all four slots are out: with filled_ 4 and read_ 0 the worker blocks until a
    // release or a stop.
    changed_.wait(lock, [&] { return filled_ - read_ < kSlots || stopped_; });
    // filled_ taken modulo kSlots picks the next slot to fill.
    fill_ = filled_;
    return !stopped_;
  }

  std::string slots_[kSlots];
  size_t fill_ = 0;  // the slot being filled, by the unpacking thread alone
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t filled_ = 0;  // slots handed over
  size_t read_ = 0;    // slots given back
  bool stopped_ = false;
  bool done_ = false;
  Status status_;
  std::exception_ptr thrown_;
};

}  // namespace

Status ZipInMemory::read_chunks_ahead(size_t index, const std::function<bool(const char*, size_t)>& sink) const {
  ChunkRelay relay;
  // The thread captures the relay and the sink by reference, so every path below joins it before
  // returning.
  std::thread unpacking([&] {
    try {
      Status status = read_chunks(index, [&](const char* data, size_t size) { return relay.put(data, size); });
      relay.finish(std::move(status), nullptr);
    } catch (...) {
      relay.finish({}, std::current_exception());
    }
  });
  try {
    while (const std::string* slot = relay.next()) {
      const bool more = sink(slot->data(), slot->size());
      relay.release();
      if (!more) {
        relay.stop();
        break;
      }
    }
  } catch (...) {
    // Stopping first wakes a worker that may be waiting in hand_over, so the join cannot hang
    // before the exception goes on.
    relay.stop();
    unpacking.join();
    throw;
  }
  unpacking.join();
  // Returns the worker's status, or raises its exception.
  return relay.status();
}

// Collects the whole entry in memory; its size is held by the same limit read_chunks applies.
Result<std::string> ZipInMemory::read(size_t index) const {
  std::string data;
  OSTREL_TRY_STATUS(read_chunks(index, [&](const char* chunk, size_t size) {
    data.append(chunk, size);
    return true;
  }));
  return data;
}

}  // namespace ostrel::core
