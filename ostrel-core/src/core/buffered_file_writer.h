// Writes a text file through an 8 KiB buffer in binary mode (no line-end translation, so "\n"
// stays a single line feed on every system). The file is created empty at open.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/result.h"

namespace ostrel::core {

class BufferedFileWriter {
 public:
  static constexpr size_t kBufferSize = 8192;

  // Creates the file, or empties the one that is there.
  static Result<BufferedFileWriter> create(const std::filesystem::path& path);

  Status write(std::string_view text);
  // Writes what is left in the buffer and closes the file.
  Status finish();

 private:
  BufferedFileWriter() = default;
  Status flush_buffer();

  std::ofstream out_;
  std::string buffer_;
};

}  // namespace ostrel::core
