// Writes a text file through an 8 KiB buffer in binary mode (no line-end translation, so "\n"
// stays a single line feed on every system). The text goes to a temporary file beside the
// target, which `finish` renames over it: the target holds its old content or the whole new one.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace ostrel::core {

class BufferedFileWriter {
 public:
  static constexpr size_t kBufferSize = 8192;

  // Opens the temporary file beside `path` (its folder must exist); `path` is not touched yet.
  static Result<BufferedFileWriter> create(const std::filesystem::path& path);

  BufferedFileWriter(BufferedFileWriter&& other) noexcept;
  BufferedFileWriter& operator=(BufferedFileWriter&&) = delete;
  // A writer dropped before `finish` removes its temporary file.
  ~BufferedFileWriter();

  Status write(std::string_view text);
  // Writes what is left in the buffer, closes the file and puts it in place of the target.
  Status finish();

 private:
  BufferedFileWriter() = default;
  Status flush_buffer();
  void discard();

  std::filesystem::path path_;
  std::filesystem::path temp_;  // empty once renamed or removed
  std::ofstream out_;
  std::string buffer_;
};

// The file at `path` made anew with one line for each of `count` items that `pieces` gives
// pieces for: the pieces one after another and "\n". An item with no pieces has no line.
Status write_item_lines(const std::filesystem::path& path, size_t count,
                        const std::function<std::vector<std::string_view>(size_t)>& pieces);

}  // namespace ostrel::core
