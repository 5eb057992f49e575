/*
 * Reads config.toml once at start and settles what the program runs with. A missing file gets the
 * defaults written. A file whose values are all accepted is taken silently. Otherwise a copy of
 * the file is attempted, and the result carries a notice, plus copy_pending when that copy failed.
 */
#include "app/settings_at_start.h"

#include <fmt/format.h>

#include <system_error>

#include "core/backup_copy.h"
#include "core/fs_path.h"

namespace ostrel::gui::app {
namespace {

// Whether something stands at the path (its metadata can be read).
bool exists_at(const std::filesystem::path& path) {
  // The error_code overload never throws; any failure to read the status counts as nothing being
  // there.
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  return !ec && status.type() != std::filesystem::file_type::not_found;
}

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  // The separator goes only between entries: {"a", "b"} gives "a; b", and an empty list gives "".
  for (const std::string& t : texts) out += (out.empty() ? "" : "; ") + t;
  return out;
}

// What the notice says of the copy: where it is, or that none was made and why.
std::string copy_text(const core::Status& kept, const std::filesystem::path& path) {
  if (kept.ok()) return fmt::format("копия файла — {}", core::path_display(core::backup_path(path)));
  return fmt::format("копию файла сохранить не удалось ({}), поэтому настройки не будут записаны поверх него",
                     kept.error().display());
}

}  // namespace

core::Status keep_settings_copy(const std::filesystem::path& path) {
  auto kept = core::keep_backup_of(path);
  if (!kept.ok()) return std::move(kept).error();
  return core::ok_status();
}

SettingsAtStart load_settings_at_start(const std::filesystem::path& path) {
  SettingsAtStart start;
  // A missing file gets the defaults written; the save's result is ignored and no notice is set.
  if (!exists_at(path)) {
    (void)start.config.save_to_file(path);
    return start;
  }
  auto loaded = core::AppConfig::load_tolerant(path);
  // Only a load that succeeded and rejected no value is taken without a copy or a notice.
  if (loaded.ok() && loaded->rejected.empty()) {
    start.config = std::move(loaded->config);
    return start;
  }
  // The copy is attempted both when some values were rejected and when the file could not be
  // loaded at all.
  const core::Status kept = keep_settings_copy(path);
  start.copy_pending = !kept.ok();
  if (loaded.ok()) {
    start.notice = fmt::format("config.toml: не приняты значения — {}. Для них взяты значения по умолчанию; {}.",
                               joined(loaded->rejected), copy_text(kept, path));
    start.config = std::move(loaded->config);
  } else {
    // Here start.config keeps its default values, since nothing usable was loaded.
    start.notice = fmt::format(
        "config.toml не прочитан ({}). Программа работает с настройками по умолчанию; {}. Исправьте файл и "
        "перезапустите программу.",
        loaded.error().full(), copy_text(kept, path));
  }
  return start;
}

}  // namespace ostrel::gui::app
