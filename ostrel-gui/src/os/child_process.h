// Child processes: start a program with its output in a file, end it, reap it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace ostrel::gui::os {

// An open file that a child process writes its output to. Owns its handle.
class OutputFile {
 public:
  // Opens the file for appending, creating it when missing. The handle is not inherited
  // by children except where a spawn passes it on explicitly.
  static core::Result<OutputFile> open_append(const std::filesystem::path& path);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Appends the bytes at the end of the file.
  core::Status write(std::string_view bytes);
  // A second handle on the same open file.
  core::Result<OutputFile> duplicate() const;

  // File descriptor on POSIX, HANDLE on Windows.
  intptr_t native() const { return handle_; }

 private:
  static constexpr intptr_t kClosed = -1;

  explicit OutputFile(intptr_t handle) : handle_(handle) {}
  void close();

  intptr_t handle_;
};

// A process this program started. Dropping the object neither ends nor waits for the
// child; on POSIX a background waiter reaps it once it ends, so no zombie stays.
class ChildProcess {
 public:
  // Starts `program` (a path; a bare name is looked up on PATH) with `args`, standard input
  // from the null device, standard output to `out` and standard error to `err`. No other
  // handle or descriptor is inherited, no console window is shown, and the current folder
  // and environment are this process's.
  static core::Result<ChildProcess> spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
                                          const OutputFile& out, const OutputFile& err);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  uint64_t id() const { return pid_; }

  // Ends the child at once (SIGKILL, TerminateProcess). Nothing to do once it has been reaped.
  core::Status kill();
  // The exit code once the child has ended (reaping it), none while it runs.
  // A child ended by a signal reports 128 + the signal number.
  std::optional<int> try_wait();
  // Blocks until the child ends and reaps it.
  core::Result<int> wait();

 private:
  ChildProcess(intptr_t handle, uint64_t pid) : handle_(handle), pid_(pid) {}
  void release();

  intptr_t handle_ = 0;  // process HANDLE on Windows; unused on POSIX
  uint64_t pid_ = 0;
  std::optional<int> exit_code_;
  bool owned_ = true;
};

}  // namespace ostrel::gui::os
