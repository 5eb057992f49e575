/*
 * Reads whole files, writes them whole and appends to them, reporting each failure as an error
 * text. An atomic write follows links with write_target to the real file, writes the bytes to a
 * temp file named by temp_path_beside in that file's directory, flushes them, and then lets
 * platform::replace_file put the temp file in its place. The temp file is removed when writing or
 * replacing fails. append_line adds a newline and hands the result to append_file.
 */
#include "core/file_io.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "core/platform/replace_file.h"
#include "core/random_source.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ostrel::core {
namespace {

// Reads errno when called, so callers build the error before any other call can change errno.
std::string errno_text() { return std::strerror(errno); }

#ifdef _WIN32
// The C library's wording where there is one ("No such file or directory"), as on POSIX.
std::string windows_error_text(DWORD error) {
  // default_error_condition maps the Windows code to its generic condition when there is one, so
  // the message has the same wording as on POSIX.
  return std::error_code(static_cast<int>(error), std::system_category()).default_error_condition().message();
}
#endif

}  // namespace

std::filesystem::path temp_path_beside(const std::filesystem::path& path) {
  static std::atomic<uint64_t> counter{0};
  std::filesystem::path tmp = path;
  // A random number below 2^30 plus a process-wide counter, e.g. "a.txt.tmp81234_0" and then
  // "a.txt.tmp55001_1". Two threads or two processes writing the same path then do not share a
  // temp file.
  tmp += ".tmp" + std::to_string(thread_random().below(1u << 30)) + "_" + std::to_string(counter++);
  return tmp;
}

Result<std::string> read_file_bytes(const std::filesystem::path& path) {
  std::error_code ec;
  // A directory is refused up front with EISDIR's text.
  if (std::filesystem::is_directory(path, ec)) return make_error(std::strerror(EISDIR));
  std::ifstream in(path, std::ios::binary);
  if (!in) return make_error(errno ? errno_text() : std::string("cannot open file"));
  std::string data;
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  if (size > 0) {
    data.resize(static_cast<size_t>(size));
    in.seekg(0, std::ios::beg);
    in.read(data.data(), size);
    // gcount trims the buffer when fewer bytes were read than tellg reported, for example when the
    // file shrank in between.
    data.resize(static_cast<size_t>(in.gcount()));
  } else {
    // A size of 0 or -1 means no length was known, so the stream is read to its end instead;
    // clear() drops the fail state that a failed tellg leaves.
    in.clear();
    in.seekg(0, std::ios::beg);
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (in.bad()) return make_error("read error");
  return data;
}

Result<std::filesystem::path> write_target(const std::filesystem::path& path) {
  std::filesystem::path at = path;
  // Follows at most kMaxLinkHops + 1 links. A relative link is taken against the directory of the
  // link itself.
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(at, ec);
    // Nothing there, or no link: the write lands here (and reports its own errors).
    if (ec || !std::filesystem::is_symlink(status)) return at;
    const std::filesystem::path link = std::filesystem::read_symlink(at, ec);
    if (ec) return make_error(ec.message());
    at = link.is_absolute() ? link : at.parent_path() / link;
  }
  return make_error(std::make_error_code(std::errc::too_many_symbolic_link_levels).message());
}

Status write_file_atomic(const std::filesystem::path& path, std::string_view bytes) {
  OSTREL_TRY(const std::filesystem::path target, write_target(path));
  const std::filesystem::path tmp = temp_path_beside(target);
#ifndef _WIN32
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return make_error(errno_text());
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The error is built before close and unlink so that their errno does not replace the
      // write's.
      Error e(errno_text());
      ::close(fd);
      ::unlink(tmp.c_str());
      return e;
    }
    done += static_cast<size_t>(n);
  }
  // fsync comes before the replace, so the new name never points to data that has not reached the
  // disk.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    Error e(errno_text());
    ::unlink(tmp.c_str());
    return e;
  }
#else
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return make_error(errno_text());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      return make_error("write error");
    }
  }
#endif
  auto moved = platform::replace_file(tmp, target);
  if (!moved.ok()) {
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    return moved;
  }
  return {};
}

Status append_file(const std::filesystem::path& path, std::string_view bytes) {
#ifdef _WIN32
  // The C runtime's append mode seeks to the end before each write, so writers on several
  // handles overwrite each other; a handle with append access only writes at the end at once.
  const HANDLE h = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return make_error(windows_error_text(::GetLastError()));
  DWORD written = 0;
  const BOOL ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  const DWORD error = ::GetLastError();
  ::CloseHandle(h);
  // error was read right after WriteFile, before CloseHandle could change it; a short write is
  // also treated as a failure.
  if (!ok || written != bytes.size()) return make_error(windows_error_text(error));
  return {};
#else
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return make_error(errno ? errno_text() : std::string("cannot open file"));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (!out) return make_error(errno ? errno_text() : std::string("write error"));
  return {};
#endif
}

Status append_line(const std::filesystem::path& path, std::string_view line) {
  std::string bytes(line);
  // The line and its newline go out in one append.
  bytes += '\n';
  return append_file(path, bytes);
}

Status make_directories(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return make_error(ec.message());
  // A path that exists but is not a directory is reported with ENOTDIR's text.
  if (!std::filesystem::is_directory(dir, ec)) return make_error(std::strerror(ENOTDIR));
  return {};
}

}  // namespace ostrel::core
