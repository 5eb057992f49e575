// The moves of OutputFile and ChildProcess, the same on every platform; opening, closing,
// spawning and reaping are in posix/ and win/.
#include "os/child_process.h"

namespace ostrel::gui::os {

OutputFile::OutputFile(OutputFile&& other) noexcept : handle_(other.handle_) { other.handle_ = kClosed; }

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_;
    other.handle_ = kClosed;
  }
  return *this;
}

OutputFile::~OutputFile() { close(); }

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : handle_(other.handle_), pid_(other.pid_), exit_code_(other.exit_code_), owned_(other.owned_) {
  other.owned_ = false;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    release();
    handle_ = other.handle_;
    pid_ = other.pid_;
    exit_code_ = other.exit_code_;
    owned_ = other.owned_;
    other.owned_ = false;
  }
  return *this;
}

ChildProcess::~ChildProcess() { release(); }

}  // namespace ostrel::gui::os
