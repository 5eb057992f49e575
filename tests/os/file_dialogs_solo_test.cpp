// The system's file dialogs for real: GTK's chooser on a private Xvfb display, driven with
// xdotool from a helper thread while the dialog runs modally on the test's thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <unistd.h>

#include "os/file_dialogs.h"
#include "support/gui_process.h"
#include "support/temp_dir.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;
using gui::os::FileFilter;

// GTK connects to the display once per process and keeps the connection: one Xvfb for all
// the cases, stopped when the program ends.
const XvfbDisplay& display() {
  static const XvfbDisplay shared;
  static const bool environment = [] {
    if (shared.ok()) setenv("DISPLAY", shared.name().c_str(), 1);
    // No desktop session here: settings in memory, no accessibility bus to look for.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    return true;
  }();
  (void)environment;
  return shared;
}

Environment display_environment() {
  Environment env = base_environment();
  env["DISPLAY"] = display().name();
  env["LC_ALL"] = "C.UTF-8";  // window titles and typed text are UTF-8
  return env;
}

Finished xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return run_process(args, display_environment(), std::chrono::seconds(30));
}

// Return while the typed path's completion list is open only takes the completion: press it
// until the dialog has gone (waiting for that each time). Whether it went.
bool press_return_until_gone(const std::string& title, int attempts = 10) {
  const Environment env = display_environment();
  for (int attempt = 0; attempt < attempts; ++attempt) {
    xdotool({"key", "Return"});
    if (run_process({OSTREL_WINDOW_PROBE_EXE, "gone", title, "2000"}, env).status == 0) return true;
  }
  return false;
}

// A dialog still open is cancelled, so the case fails instead of waiting for ever.
void cancel_if_open(bool gone) {
  if (gone) return;
  xdotool({"key", "Escape"});
  xdotool({"key", "Escape"});
}

// Types the path into the focused entry (replacing its text) and accepts it; on a loaded
// machine the chooser may lose keystrokes to its completion, so the typing is tried again.
// Its letters go on keys of their own first: a key rebound while typing can reach GTK as
// the next letter.
void type_path_and_accept(const std::string& title, const std::string& path, const char* select_keys) {
  EXPECT_EQ(run_process({OSTREL_WINDOW_PROBE_EXE, "keymap", path}, display_environment()).status, 0)
      << "no keys left for the letters of " << path;
  bool gone = false;
  for (int attempt = 0; attempt < 3 && !gone; ++attempt) {
    xdotool({"key", "--clearmodifiers", select_keys});
    if (std::string(select_keys) == "ctrl+l") xdotool({"key", "--clearmodifiers", "ctrl+a"});
    xdotool({"type", "--delay", "20", path});
    gone = press_return_until_gone(title, 4);
  }
  cancel_if_open(gone);
}

// Waits for the dialog window to be mapped (xdotool polls for a visible window of this
// process; it cannot match Cyrillic titles by pattern), checks its title, gives it the
// keyboard and runs the keystrokes.
class DialogDriver {
 public:
  DialogDriver(std::string title, std::function<void()> keys)
      : thread_([this, title = std::move(title), keys = std::move(keys)] {
          const Finished found = xdotool({"search", "--sync", "--onlyvisible", "--pid", std::to_string(getpid())});
          const std::string id = found.out.substr(0, found.out.find('\n'));
          if (found.status != 0 || id.empty()) return;
          const Finished name = xdotool({"getwindowname", id});
          title_ = name.out.substr(0, name.out.find('\n'));
          found_ = title_ == title;
          xdotool({"windowfocus", "--sync", id});
          if (found_)
            keys();
          else
            xdotool({"key", "Escape"});
        }) {}
  ~DialogDriver() {
    if (thread_.joinable()) thread_.join();
  }
  // Whether the dialog with that title appeared (and was driven).
  bool found() {
    thread_.join();
    return found_;
  }
  const std::string& title() const { return title_; }

 private:
  bool found_ = false;
  std::string title_;
  std::thread thread_;
};

class GtkFileDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display().ok()) << "Xvfb did not start";
    folder_ = dir_ / "Документы";
    fs::create_directories(folder_);
  }
  TempDir dir_;
  fs::path folder_;
  std::shared_ptr<gui::os::FileDialogs> dialogs_ = gui::os::make_system_file_dialogs();
};

TEST_F(GtkFileDialogs, ACyrillicPathTypedIntoTheChooserComesBack) {
  const fs::path file = dir_.write("Документы/отчёт май.xlsx", "x");
  DialogDriver driver("Открыть файл", [&] {
    type_path_and_accept("Открыть файл", file.string(), "ctrl+l");
  });
  const auto picked = dialogs_->open_file({{"Excel", {"xlsx"}}, {"Текст", {"txt"}}});
  ASSERT_TRUE(driver.found()) << "the dialog did not appear; a window titled \"" << driver.title() << "\" did";
  ASSERT_TRUE(picked);
  EXPECT_EQ(*picked, file);
  EXPECT_TRUE(fs::exists(*picked));
}

TEST_F(GtkFileDialogs, EscapeCancels) {
  DialogDriver driver("Выбрать файлы", [] { xdotool({"key", "Escape"}); });
  const auto picked = dialogs_->open_files({{"Изображения", {"png", "jpg"}}});
  ASSERT_TRUE(driver.found()) << "the dialog did not appear; a window titled \"" << driver.title() << "\" did";
  EXPECT_TRUE(picked.empty());
}

TEST_F(GtkFileDialogs, SavingOffersTheSuggestedNameInTheChosenFolder) {
  DialogDriver driver("Сохранить файл", [&] {
    // Replace the suggested name by the folder and the same name typed as one path.
    type_path_and_accept("Сохранить файл", (folder_ / "кампания.json").string(), "ctrl+a");
  });
  const auto picked = dialogs_->save_file("кампания.json", {{"Velisto", {"json"}}});
  ASSERT_TRUE(driver.found()) << "the dialog did not appear; a window titled \"" << driver.title() << "\" did";
  ASSERT_TRUE(picked);
  EXPECT_EQ(*picked, folder_ / "кампания.json");
}

}  // namespace
}  // namespace ostrel::test
