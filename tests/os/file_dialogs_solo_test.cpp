// The system's file dialogs for real: GTK's chooser on a private Xvfb display, driven with
// xdotool from a helper thread while the dialog runs modally on the test's thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

#include "os/file_dialogs.h"
#include "support/files/build_paths.h"
#include "support/files/temp_dir.h"
#include "support/processes/gui_process.h"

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

// Presses the key until the dialog has gone (waiting for that each time): Return while the
// typed path's completion list is open only takes the completion, and a loaded chooser may
// lose a key. Whether it went.
bool press_until_gone(const std::string& title, const char* key, int attempts) {
  const Environment env = display_environment();
  for (int attempt = 0; attempt < attempts; ++attempt) {
    xdotool({"key", key});
    if (run_process({::ostrel::test::build_paths::window_probe_exe(), "gone", title, "2000"}, env).status == 0)
      return true;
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
  EXPECT_EQ(
      run_process({::ostrel::test::build_paths::window_probe_exe(), "keymap", path}, display_environment()).status, 0)
      << "no keys left for the letters of " << path;
  bool gone = false;
  for (int attempt = 0; attempt < 3 && !gone; ++attempt) {
    xdotool({"key", "--clearmodifiers", select_keys});
    if (std::string(select_keys) == "ctrl+l") xdotool({"key", "--clearmodifiers", "ctrl+a"});
    xdotool({"type", "--delay", "20", path});
    gone = press_until_gone(title, "Return", 4);
  }
  cancel_if_open(gone);
}

// Waits for the dialog window to be mapped (xdotool polls for a visible window of this
// process; it cannot match Cyrillic titles by pattern), checks its title, gives it the
// keyboard and runs the keystrokes. The dialog runs modally on the test's thread, so a
// dialog nobody closes would hold the case until ctest's limit (120 s): past its patience
// the driver closes the dialog as a window manager would, however late it appears, and the
// case fails saying what the driver waited for.
class DialogDriver {
 public:
  static constexpr std::chrono::seconds kPatience{75};

  DialogDriver(std::string title, std::function<void()> keys)
      : thread_([this, title = std::move(title), keys = std::move(keys)] { drive(title, keys); }) {}
  ~DialogDriver() { finish(); }

  // Called once the dialog has returned: whether it appeared with its title, was driven and
  // closed by the keystrokes, all within the driver's patience.
  bool found() {
    finish();
    return failure_.empty();
  }
  // What went wrong, for the case's message.
  const std::string& failure() const { return failure_; }

 private:
  using Clock = std::chrono::steady_clock;

  void drive(const std::string& title, const std::function<void()>& keys) {
    const auto deadline = Clock::now() + kPatience;
    const auto left = [&] {
      return std::max(std::chrono::milliseconds(1),
                      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
    };
    const Finished found =
        run_process({"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(getpid())},
                    display_environment(), left());
    const std::string id = found.out.substr(0, found.out.find('\n'));
    if (found.status != 0 || id.empty()) {
      failure_ =
          "no window of the dialog \"" + title + "\" became visible within " + std::to_string(kPatience.count()) + " s";
      close_until_returned(title);
      return;
    }
    const Finished name = xdotool({"getwindowname", id});
    const std::string shown = name.out.substr(0, name.out.find('\n'));
    xdotool({"windowfocus", "--sync", id});
    if (shown != title) {
      failure_ = "the dialog \"" + title + "\" did not appear; a window titled \"" + shown + "\" did";
      xdotool({"key", "Escape"});
    } else {
      keys();
    }
    std::unique_lock lock(mutex_);
    if (!returned_cv_.wait_until(lock, deadline, [&] { return returned_; })) {
      if (failure_.empty())
        failure_ = "the dialog \"" + title + "\" was still open " + std::to_string(kPatience.count()) +
                   " s after the case began: its keystrokes did not close it";
      lock.unlock();
      close_until_returned(title);
    }
  }

  // Asks the dialog to close (WM_DELETE_WINDOW) each time it is seen, until it has returned.
  void close_until_returned(const std::string& title) {
    const Environment env = display_environment();
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (returned_) return;
      }
      if (run_process({::ostrel::test::build_paths::window_probe_exe(), "wait", title, "1000"}, env).status != 0)
        continue;
      run_process({::ostrel::test::build_paths::window_probe_exe(), "close", title}, env);
      run_process({::ostrel::test::build_paths::window_probe_exe(), "gone", title, "1000"}, env);
    }
  }

  void finish() {
    {
      std::lock_guard lock(mutex_);
      returned_ = true;
    }
    returned_cv_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  std::string failure_;
  std::mutex mutex_;
  std::condition_variable returned_cv_;
  bool returned_ = false;
  std::thread thread_;  // last: it starts once the members above exist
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
  DialogDriver driver("Открыть файл", [&] { type_path_and_accept("Открыть файл", file.string(), "ctrl+l"); });
  const auto picked = dialogs_->open_file({{"Excel", {"xlsx"}}, {"Текст", {"txt"}}});
  ASSERT_TRUE(driver.found()) << driver.failure();
  ASSERT_TRUE(picked);
  EXPECT_EQ(*picked, file);
  EXPECT_TRUE(fs::exists(*picked));
}

TEST_F(GtkFileDialogs, EscapeCancels) {
  DialogDriver driver("Выбрать файлы", [] { press_until_gone("Выбрать файлы", "Escape", 3); });
  const auto picked = dialogs_->open_files({{"Изображения", {"png", "jpg"}}});
  ASSERT_TRUE(driver.found()) << driver.failure();
  EXPECT_TRUE(picked.empty());
}

TEST_F(GtkFileDialogs, SavingOffersTheSuggestedNameInTheChosenFolder) {
  DialogDriver driver("Сохранить файл", [&] {
    // Replace the suggested name by the folder and the same name typed as one path.
    type_path_and_accept("Сохранить файл", (folder_ / "кампания.json").string(), "ctrl+a");
  });
  const auto picked = dialogs_->save_file("кампания.json", {{"Velisto", {"json"}}});
  ASSERT_TRUE(driver.found()) << driver.failure();
  ASSERT_TRUE(picked);
  EXPECT_EQ(*picked, folder_ / "кампания.json");
}

}  // namespace
}  // namespace ostrel::test
