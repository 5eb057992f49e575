#include "core/buffered_file_writer.h"

#include <cerrno>
#include <cstring>

namespace ostrel::core {
namespace {

Error stream_error(const char* fallback) { return make_error(errno ? std::strerror(errno) : fallback); }

}  // namespace

Result<BufferedFileWriter> BufferedFileWriter::create(const std::filesystem::path& path) {
  BufferedFileWriter w;
  errno = 0;
  w.out_.open(path, std::ios::binary | std::ios::trunc);
  if (!w.out_) return stream_error("cannot create file");
  w.buffer_.reserve(kBufferSize);
  return w;
}

Status BufferedFileWriter::write(std::string_view text) {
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
  buffer_.clear();
  if (!out_) return stream_error("write error");
  return {};
}

Status BufferedFileWriter::finish() {
  OSTREL_TRY_STATUS(flush_buffer());
  errno = 0;
  out_.flush();
  if (!out_) return stream_error("write error");
  out_.close();
  if (out_.fail()) return stream_error("write error");
  return {};
}

}  // namespace ostrel::core
