// The system's file dialogs: open one file, open several, save under a suggested name.
// Screens use the interface; tests hand in a scripted one. A cancelled dialog gives nothing;
// paths come back as the system gave them (UTF-8 names on every platform).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::gui::os {

// A named filter, for example {"Excel", {"xlsx"}}; extensions without the dot.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Filters are offered in the given order, the first one chosen.
  virtual std::optional<std::filesystem::path> open_file(const std::vector<FileFilter>& filters) = 0;
  virtual std::vector<std::filesystem::path> open_files(const std::vector<FileFilter>& filters) = 0;
  // Asks before replacing an existing file.
  virtual std::optional<std::filesystem::path> save_file(std::string_view suggested_name,
                                                         const std::vector<FileFilter>& filters) = 0;
};

// The platform's own dialogs, run modally on the calling (UI) thread.
std::shared_ptr<FileDialogs> make_system_file_dialogs();

}  // namespace ostrel::gui::os
