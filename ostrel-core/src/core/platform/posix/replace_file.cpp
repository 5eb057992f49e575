#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/platform/replace_file.h"

namespace ostrel::core::platform {

Status replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return make_error(std::strerror(errno));
  return {};
}

}  // namespace ostrel::core::platform
