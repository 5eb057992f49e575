/*
 * Pulls one driver executable out of a zip, or out of a gzip-compressed tar, held in memory, using
 * libarchive. Each extractor walks the entries and picks the first plain file whose last path
 * component equals the target's file name. It streams that entry through UnpackBudget into a
 * StagedFile, which writes a ".part" file beside the target and replaces the target only when
 * commit succeeds. Declared sizes and copied bytes both count against max_bytes. The StagedFile
 * destructor removes the temporary file on every early return.
 */
#include "driver_manager/archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/platform/replace_file.h"
#include "core/random_source.h"
#include "core/utf8.h"

namespace ostrel::gui::driver_manager {
namespace {

using core::Error;
using core::make_error;
using core::Result;
using core::Status;

// Used by ArchivePtr, so every return path frees the libarchive reader.
struct ArchiveDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveDeleter>;

std::string archive_text(archive* a) {
  const char* s = archive_error_string(a);
  // Falls back to a generic text when libarchive gives no message or an empty one.
  return s && *s ? s : "archive error";
}

// Callers set errno to 0 before each operation, so a stale value cannot name the failure; 0 gives
// a generic text.
std::string errno_text() { return errno ? std::strerror(errno) : "I/O error"; }

// The target's file name as text, none when it has none or it is not valid UTF-8.
std::optional<std::string> target_file_name(const std::filesystem::path& target) {
  const std::string name = core::path_to_utf8(target.filename());
  if (name.empty() || !core::is_valid_utf8(name)) return std::nullopt;
  return name;
}

std::string_view last_component(std::string_view name) {
  // Both "/" and "\\" split the name. Example: "chromedriver-win64/chromedriver.exe" gives
  // "chromedriver.exe".
  const size_t cut = name.find_last_of("/\\");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

const char* entry_name(archive_entry* e) {
  const char* n = archive_entry_pathname(e);
  // When the plain pathname is null, the UTF-8 pathname is tried.
  return n ? n : archive_entry_pathname_utf8(e);
}

// Only plain files are ever written: no links (symbolic or hard), folders or devices.
bool is_plain_file(archive_entry* e) {
  // Hard links and symbolic links are refused even when their type reads as a regular file.
  return archive_entry_filetype(e) == AE_IFREG && archive_entry_hardlink(e) == nullptr &&
         archive_entry_symlink(e) == nullptr;
}

// A temporary file beside the target that becomes the target only on commit; removed otherwise.
class StagedFile {
 public:
  static Result<std::unique_ptr<StagedFile>> create(const std::filesystem::path& target) {
    std::error_code ec;
    // Errors from creating folders are ignored; a real problem shows up when the file cannot be
    // opened.
    std::filesystem::create_directories(target.parent_path(), ec);
    // The staged file is built for the path that core::write_target returns, which then also
    // becomes the replace target.
    OSTREL_TRY(const std::filesystem::path written, core::write_target(target));
    auto staged = std::unique_ptr<StagedFile>(new StagedFile(written));
    errno = 0;
    staged->out_.open(staged->temp_, std::ios::binary | std::ios::trunc);
    if (!staged->out_) return make_error(errno_text());
    return staged;
  }

  // Without a commit, the temporary file is removed, with any error ignored.
  ~StagedFile() {
    if (out_.is_open()) out_.close();
    if (!committed_) {
      std::error_code ec;
      std::filesystem::remove(temp_, ec);
    }
  }

  Status write(const void* data, size_t size) {
    errno = 0;
    out_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out_) return make_error(errno_text());
    return {};
  }

  // Flushes and closes first, so write errors show in fail() before anything is renamed. It then
  // sets rwxr-xr-x so the driver can be run, and replaces the target. committed_ is set only after
  // the replace succeeds.
  Status commit() {
    errno = 0;
    out_.flush();
    out_.close();
    if (out_.fail()) return make_error(errno_text());
    std::error_code ec;
    std::filesystem::permissions(temp_,
                                 std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                     std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                     std::filesystem::perms::others_exec,
                                 ec);
    if (ec) return make_error(ec.message());
    OSTREL_TRY_STATUS(core::platform::replace_file(temp_, target_));
    committed_ = true;
    return {};
  }

 private:
  explicit StagedFile(const std::filesystem::path& target) : target_(target) {
    temp_ = target;
    // A random suffix below 10^9 makes it unlikely that two stagings of the same target share a
    // temporary name.
    temp_ += fmt::format(".part{}", core::thread_random().below(1000000000));
  }

  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::ofstream out_;
  bool committed_ = false;
};

Error too_big(std::uint64_t max_bytes) {
  // Shown in whole MiB, rounded down; for example, 200 MiB shows as "200".
  return make_error(fmt::format("архив драйвера распаковывается больше чем в {} МБ: он испорчен или в нём не драйвер",
                                max_bytes >> 20));
}

// Counts what the archive unpacks: every entry's declared size as its header is read (so a
// huge entry is refused before it is skipped or copied) and the bytes actually copied.
class UnpackBudget {
 public:
  explicit UnpackBudget(std::uint64_t max_bytes) : max_(max_bytes) {}

  // An entry with no size, or with size 0, adds nothing. The sum covers every entry declared so
  // far.
  Status declare(archive_entry* e) {
    if (archive_entry_size_is_set(e) && archive_entry_size(e) > 0) {
      declared_ += static_cast<std::uint64_t>(archive_entry_size(e));
      if (declared_ > max_) return too_big(max_);
    }
    return {};
  }

  // Copied bytes are counted too, so data beyond a missing or too-small declared size is still
  // capped.
  Status copied(size_t n) {
    copied_ += n;
    if (copied_ > max_) return too_big(max_);
    return {};
  }

 private:
  std::uint64_t max_;
  std::uint64_t declared_ = 0;
  std::uint64_t copied_ = 0;
};

// Streams the current entry into the staged file; `read_context` and `write_context` name a
// failure to read or to write.
Status copy_entry(archive* a, StagedFile& out, UnpackBudget& budget, const char* read_context,
                  const char* write_context) {
  char buffer[64 * 1024];
  for (;;) {
    const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
    // A read of 0 bytes marks the end of the entry's data.
    if (n == 0) return {};
    if (n < 0) return make_error(archive_text(a)).context(read_context);
    OSTREL_TRY_STATUS(budget.copied(static_cast<size_t>(n)));
    auto written = out.write(buffer, static_cast<size_t>(n));
    if (!written.ok()) return std::move(written).context(write_context);
  }
}

// What names a failure to stage the driver's file, to read its entry, and to write the file.
struct EntryContexts {
  const char* create;
  const char* read;
  const char* write;
};

// Unpacks the current entry to `target` through a staged file, replaced only when whole.
Status unpack_entry(archive* a, const std::filesystem::path& target, UnpackBudget& budget, const EntryContexts& c) {
  // Failures to create, read or write are each wrapped in the context the caller named.
  auto staged = StagedFile::create(target);
  if (!staged.ok()) return std::move(staged).error().context(c.create);
  OSTREL_TRY_STATUS(copy_entry(a, **staged, budget, c.read, c.write));
  auto committed = (*staged)->commit();
  if (!committed.ok()) return std::move(committed).context(c.write);
  return {};
}

}  // namespace

// The seekable zip reader works on the whole archive in memory. Errors before the entry loop carry
// the context "zip chromedriver".
Status extract_driver_zip(std::string_view bytes, const std::filesystem::path& target, std::uint64_t max_bytes) {
  ArchivePtr a(archive_read_new());
  if (!a) return make_error("out of memory").context("zip chromedriver");
  archive_read_support_format_zip_seekable(a.get());
  if (archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    return make_error(archive_text(a.get())).context("zip chromedriver");
  }
  const auto exe_name = target_file_name(target);
  if (!exe_name) return make_error("имя exe");

  UnpackBudget budget(max_bytes);
  for (;;) {
    archive_entry* entry = nullptr;
    const int r = archive_read_next_header(a.get(), &entry);
    if (r == ARCHIVE_EOF) break;
    // ARCHIVE_WARN and better are accepted; only worse codes stop the extraction.
    if (r < ARCHIVE_WARN) return make_error(archive_text(a.get())).context("zip entry");
    const char* name = entry_name(entry);
    // Entries that do not match are skipped before budget.declare, so in a zip only the chosen
    // entry counts against the budget. An entry without a name is skipped too.
    if (!name || last_component(name) != *exe_name || !is_plain_file(entry)) continue;
    OSTREL_TRY_STATUS(budget.declare(entry));
    // Returns after the first match, so any later entry with the same name is ignored.
    return unpack_entry(a.get(), target, budget, {"создать exe", "чтение zip", "запись exe"});
  }
  return make_error(fmt::format("в архиве не найден {}", *exe_name));
}

Status extract_driver_tar_gz(std::string_view bytes, const std::filesystem::path& target, std::uint64_t max_bytes) {
  // Here the target name is checked before any reader is created.
  const auto exe_name = target_file_name(target);
  if (!exe_name) return make_error("имя exe");
  ArchivePtr a(archive_read_new());
  if (!a) return make_error("out of memory").context("tar entries");
  archive_read_support_filter_gzip(a.get());
  archive_read_support_format_tar(a.get());
  if (archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    return make_error(archive_text(a.get())).context("tar entries");
  }

  UnpackBudget budget(max_bytes);
  for (;;) {
    archive_entry* entry = nullptr;
    const int r = archive_read_next_header(a.get(), &entry);
    if (r == ARCHIVE_EOF) break;
    if (r < ARCHIVE_WARN) return make_error(archive_text(a.get())).context("tar entry");
    // An entry passed over is still unpacked to find the next header.
    OSTREL_TRY_STATUS(budget.declare(entry));
    // In a tar, an entry without any name stops the whole extraction, while in a zip it is only
    // skipped.
    const char* name = entry_name(entry);
    if (!name) return make_error("no path").context("tar path");
    if (last_component(name) != *exe_name || !is_plain_file(entry)) continue;
    // Failures to read and to write share one context text.
    return unpack_entry(a.get(), target, budget, {"создать geckodriver", "распаковка tar", "распаковка tar"});
  }
  // Reached when every entry was read and none was a plain file with the target's name.
  return make_error(fmt::format("в .tar.gz не найден {}", *exe_name));
}

}  // namespace ostrel::gui::driver_manager
