#include "core/backup_copy.h"

#include "core/file_io.h"

namespace ostrel::core {

std::filesystem::path backup_path(const std::filesystem::path& path) {
  std::filesystem::path bak = path;
  bak += ".bak";
  return bak;
}

Result<std::filesystem::path> keep_backup(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path bak = backup_path(path);
  OSTREL_TRY_STATUS(write_file_atomic(bak, bytes));
  return bak;
}

Result<std::filesystem::path> keep_backup_of(const std::filesystem::path& path) {
  OSTREL_TRY(const std::string bytes, read_file_bytes(path));
  return keep_backup(path, bytes);
}

}  // namespace ostrel::core
