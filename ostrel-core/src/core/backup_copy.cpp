/*
 * Saves a file's bytes as a copy at the same path with ".bak" added, written through
 * write_file_atomic, and turns the outcome into a Russian message for the user. keep_backup_of
 * reads the file first, so an unreadable file gives an error instead of a copy, and backup_told
 * reports that error's display text.
 */
#include "core/backup_copy.h"

#include <fmt/format.h>

#include "core/file_io.h"
#include "core/fs_path.h"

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

std::string keep_backup_told(const std::filesystem::path& path) { return backup_told(keep_backup_of(path)); }

std::string backup_told(const Result<std::filesystem::path>& kept) {
  if (!kept.ok()) return fmt::format("копию сохранить не удалось: {}", kept.error().display());
  return fmt::format("копия — {}", path_display(*kept));
}

}  // namespace ostrel::core
