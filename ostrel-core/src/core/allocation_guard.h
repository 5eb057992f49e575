// The boundary of an import: memory running out while a file is read becomes an error value,
// and everything built so far is released on the way out.
#pragma once

#include <fmt/format.h>

#include <filesystem>
#include <new>
#include <utility>

#include "core/fs_path.h"
#include "core/result.h"

namespace ostrel::core {

inline constexpr const char* kOutOfMemoryReading =
    "не хватило памяти, чтобы прочитать {} — закройте другие программы или разделите файл на части";

// Calls `load` (which returns a Result); an allocation failure inside gives an error naming the file.
template <class Load>
auto guard_allocation(const std::filesystem::path& path, Load&& load) -> decltype(load()) {
  try {
    return std::forward<Load>(load)();
  } catch (const std::bad_alloc&) {
    return make_error(fmt::format(kOutOfMemoryReading, path_display(path)));
  }
}

}  // namespace ostrel::core
