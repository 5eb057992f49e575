#include "os/file_dialogs.h"

namespace ostrel::gui::os {

namespace {

// Until the desktop's chooser is wired in, every dialog is cancelled.
class NoFileDialogs final : public FileDialogs {
 public:
  std::optional<std::filesystem::path> open_file(const std::vector<FileFilter>&) override { return std::nullopt; }
  std::vector<std::filesystem::path> open_files(const std::vector<FileFilter>&) override { return {}; }
  std::optional<std::filesystem::path> save_file(std::string_view, const std::vector<FileFilter>&) override {
    return std::nullopt;
  }
};

}  // namespace

std::shared_ptr<FileDialogs> make_system_file_dialogs() { return std::make_shared<NoFileDialogs>(); }

}  // namespace ostrel::gui::os
