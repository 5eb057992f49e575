// A fresh folder under the system's temporary folder, removed with its contents at the end.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ostrel::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const;

  // Writes a file below the folder (parents created) and returns its path.
  std::filesystem::path write(std::string_view name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

// A relative path written as UTF-8 with "/" between its parts, in the system's own separators
// (on Windows "\\", as the program's own paths have them).
std::filesystem::path utf8_path(std::string_view text);

// A file name that is not text: bytes that are not UTF-8 on POSIX, a lone surrogate on Windows
// (whose names are UTF-16).
std::filesystem::path name_not_text();

// Writes a file (parents created) and returns its path.
std::filesystem::path write_file(const std::filesystem::path& p, std::string_view bytes);

// Reads a whole file; empty when missing.
std::string read_all(const std::filesystem::path& p);

}  // namespace ostrel::test
