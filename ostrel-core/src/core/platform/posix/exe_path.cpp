#include <unistd.h>

#include <string>

#include "core/platform/exe_path.h"

namespace ostrel::core::platform {

std::optional<std::filesystem::path> executable_path() {
  // readlink does not say whether it truncated: grow the buffer until the link fits.
  std::string buf(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return std::nullopt;
    if (static_cast<size_t>(n) < buf.size()) {
      buf.resize(static_cast<size_t>(n));
      if (buf.empty()) return std::nullopt;
      return std::filesystem::path(buf);
    }
    if (buf.size() >= (1u << 20)) return std::nullopt;
    buf.resize(buf.size() * 2);
  }
}

}  // namespace ostrel::core::platform
