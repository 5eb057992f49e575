/*
 * Writes a file by collecting text in an in-memory buffer, spilling it to a temporary file beside
 * the target, and renaming that file over the target in finish. create must succeed before
 * anything else; write calls follow; then finish, or the destructor, ends the writer. A non-empty
 * temp_ marks a temporary file that still has to be removed, and discard, finish and the move
 * constructor all rely on that.
 */
#include "core/buffered_file_writer.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/file_io.h"
#include "core/platform/replace_file.h"

namespace ostrel::core {
namespace {

// errno is cleared before each stream call, so a nonzero value is taken as that call's cause;
// otherwise the fallback text is used.
Error stream_error(const char* fallback) { return make_error(errno ? std::strerror(errno) : fallback); }

}  // namespace

Result<BufferedFileWriter> BufferedFileWriter::create(const std::filesystem::path& path) {
  BufferedFileWriter w;
  // The temporary file is placed beside the path that write_target resolves, not beside the path
  // as given.
  OSTREL_TRY(w.path_, write_target(path));
  w.temp_ = temp_path_beside(w.path_);
  errno = 0;
  w.out_.open(w.temp_, std::ios::binary | std::ios::trunc);
  if (!w.out_) {
    Error e = stream_error("cannot create file");
    w.temp_.clear();  // nothing was created
    return e;
  }
  w.buffer_.reserve(kBufferSize);
  return w;
}

BufferedFileWriter::BufferedFileWriter(BufferedFileWriter&& other) noexcept
    : path_(std::move(other.path_)),
      temp_(std::move(other.temp_)),
      out_(std::move(other.out_)),
      buffer_(std::move(other.buffer_)) {
  // Clearing the source's temp_ keeps its destructor from removing the file this writer now owns.
  other.temp_.clear();
}

BufferedFileWriter::~BufferedFileWriter() { discard(); }

void BufferedFileWriter::discard() {
  if (temp_.empty()) return;
  if (out_.is_open()) out_.close();
  std::error_code ec;
  std::filesystem::remove(temp_, ec);
  temp_.clear();
}

Status BufferedFileWriter::write(std::string_view text) {
  // Text that would overflow the buffer flushes it first; text larger than the whole buffer (e.g.
  // 10000 bytes) then goes straight to the file, while smaller text starts a fresh buffer.
  if (buffer_.size() + text.size() > kBufferSize) {
    OSTREL_TRY_STATUS(flush_buffer());
    if (text.size() > kBufferSize) {
      errno = 0;
      out_.write(text.data(), static_cast<std::streamsize>(text.size()));
      if (!out_) return stream_error("write error");
      return {};
    }
  }
  buffer_.append(text);
  return {};
}

Status BufferedFileWriter::flush_buffer() {
  if (buffer_.empty()) return {};
  errno = 0;
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  // The buffer is emptied even when the write fails, so a failed writer holds no stale text.
  buffer_.clear();
  if (!out_) return stream_error("write error");
  return {};
}

Status BufferedFileWriter::finish() {
  // A writer that has already finished or been discarded has no temporary file, so a second finish
  // fails.
  if (temp_.empty()) return make_error("write error");
  if (Status flushed = flush_buffer(); !flushed.ok()) {
    discard();
    return flushed;
  }
  errno = 0;
  out_.flush();
  if (!out_) {
    Error e = stream_error("write error");
    discard();
    return e;
  }
  out_.close();
  if (out_.fail()) {
    Error e = stream_error("write error");
    discard();
    return e;
  }
  // Each failure step removes the temporary file, so the target keeps its old content.
  if (Status moved = platform::replace_file(temp_, path_); !moved.ok()) {
    discard();
    return moved;
  }
  temp_.clear();
  return {};
}

Status write_item_lines(const std::filesystem::path& path, size_t count,
                        const std::function<std::vector<std::string_view>(size_t)>& pieces) {
  OSTREL_TRY(BufferedFileWriter out, BufferedFileWriter::create(path));
  for (size_t i = 0; i < count; ++i) {
    const std::vector<std::string_view> line = pieces(i);
    if (line.empty()) continue;
    for (std::string_view piece : line) OSTREL_TRY_STATUS(out.write(piece));
    OSTREL_TRY_STATUS(out.write("\n"));
  }
  // When a write fails the writer goes out of scope, and its destructor removes the temporary
  // file.
  return out.finish();
}

}  // namespace ostrel::core
