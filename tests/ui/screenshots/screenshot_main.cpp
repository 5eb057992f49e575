// The screenshot program: opens the real window (the product's runner and renderer choice,
// QX_RENDERER included) on a named state, lets it settle, saves the window's pixels through
// the window probe and closes the window. See screenshot_states.h.
//
//   ui_screenshots STATE [OUT.png]     exit 0 once the picture is written
//   ui_screenshots --list              the registered states
//   ui_screenshots --sizes             the registered states, each with its window's width and height
#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/ostrel_app.h"
#include "startup/renderer_choice.h"
#include "support/app/app_fakes.h"
#include "support/files/build_paths.h"
#include "support/files/temp_dir.h"
#include "support/processes/gui_process.h"
#include "ui/assets/images.h"
#include "ui/kit/theme.h"
#include "ui/main_window/main_window.h"
#include "ui/runner/window_runner.h"
#include "ui/screenshots/screenshot_states.h"

namespace ostrel::test::screenshots {
namespace {

namespace fs = std::filesystem;
// The probe finds the window by this title to shoot and close it, so the window's title and the
// probe calls must use the same string.
constexpr const char* kTitle = "Velisto";
// At most one probe attempt per frame, counted only after the state has settled.
constexpr int kMaxAttempts = 100;

// The view app_.update draws through each frame: the state's own draw function when it has one,
// else the main window's frame.
class StateView final : public gui::app::FrameView {
 public:
  explicit StateView(const State& state) : state_(state) {}
  void apply_theme() override { gui::theme::apply(ImGui::GetCurrentContext()); }
  void draw(gui::app::OstrelApp& app, const gui::app::UiContext& ui) override {
    if (state_.draw)
      state_.draw(app, ui);
    else
      gui::ui::draw_frame(app, ui);
  }

 private:
  // Held by reference; the registry owns each State through a unique_ptr, so it stays put for the
  // whole run.
  const State& state_;
};

// Draws the state every frame; once it has settled, takes the picture from outside and asks
// the window to close.
class ShotApp final : public gui::ui::App {
 public:
  ShotApp(gui::app::OstrelApp& app, const State& state, fs::path out)
      : app_(app), state_(state), view_(state), out_(std::move(out)) {}

  void update(const gui::app::UiContext& ui) override {
    // Asks for the next frame every time, so frames keep coming without input and the frame and
    // attempt counters keep moving.
    ui.request_repaint();
    app_.update(ui, view_);
    // The previous frame is on screen now: try to take it.
    if (++frames_ > state_.settle_frames && !shot_ && !given_up_) {
      ++attempts_;
      const Finished probe =
          run_process({::ostrel::test::build_paths::window_probe_exe(), "shot", kTitle, out_.string()}, base_env());
      // Success needs both a zero exit and the file; run() deletes any old file before the window
      // opens, so a stale picture cannot count.
      if (probe.status == 0 && fs::exists(out_)) {
        shot_ = true;
        // Once shot_ is set no further probe runs; the window ends when the probe closes it.
        run_process({::ostrel::test::build_paths::window_probe_exe(), "close", kTitle}, base_env());
      }
    }
    // After 100 failed attempts it gives up once and closes the window; run() then finds no file
    // and returns 1.
    if (attempts_ >= kMaxAttempts && !shot_ && !given_up_) {
      given_up_ = true;
      std::printf("no picture after %d attempts\n", kMaxAttempts);
      run_process({::ostrel::test::build_paths::window_probe_exe(), "close", kTitle}, base_env());
    }
  }

 private:
  // Passes DISPLAY and XAUTHORITY on to the probe so it reaches the same display as this window.
  static Environment base_env() {
    Environment env = base_environment();
    for (const char* name : {"DISPLAY", "XAUTHORITY"})
      if (const char* value = std::getenv(name)) env[name] = value;
    return env;
  }

  gui::app::OstrelApp& app_;
  const State& state_;
  StateView view_;
  fs::path out_;
  int frames_ = 0, attempts_ = 0;
  bool shot_ = false, given_up_ = false;
};

// Each run gets a fresh temporary data folder with a quiet config, and the state's prepare runs
// once, before any renderer is tried.
int run(const State& state, std::optional<fs::path> out_arg) {
  TempDir dir;
  write_config(dir / "data", quiet_config());
  AppFakes fakes(dir / "data");
  std::unique_ptr<gui::app::OstrelApp> app = fakes.create();
  if (state.prepare) state.prepare(*app);

  bool shot = false;
  // Called by run_with_fallback once per renderer it tries; without an output path the picture
  // goes to the screenshot folder as "<state>-<renderer>.png", so each renderer's picture gets its
  // own file.
  const auto run_window = [&](gui::startup::Renderer renderer) -> core::Status {
    const fs::path out =
        out_arg.value_or(fs::path(::ostrel::test::build_paths::screenshot_dir()) /
                         (state.name + "-" + std::string(gui::startup::renderer_name(renderer)) + ".png"));
    fs::create_directories(out.parent_path());
    fs::remove(out);
    gui::ui::WindowOptions options;
    options.inner_width = state.width;
    options.inner_height = state.height;
    options.title = kTitle;
    options.renderer = renderer;
    core::Status st = gui::ui::run_native(kTitle, options, [&](const gui::ui::CreationContext& creation) {
      gui::ui::install_image_loaders(creation.textures);
      // Every attempt draws the same prepared app object, so a later renderer sees whatever an
      // earlier attempt left in it.
      return std::make_unique<ShotApp>(*app, state, out);
    });
    // shot is set only when the window ran and the file exists, so a run that gave up leaves it
    // false.
    if (st.ok() && fs::exists(out)) {
      shot = true;
      std::printf("%s\n", out.c_str());
    }
    return st;
  };
  // QX_RENDERER, when set, forces one renderer; otherwise none is forced and the fallback chooses.
  const char* forced = std::getenv("QX_RENDERER");
  const core::Status st = gui::startup::run_with_fallback(
      forced ? std::optional<std::string>(forced) : std::nullopt, run_window,
      [](std::string_view line) { std::printf("%.*s\n", static_cast<int>(line.size()), line.data()); });
  if (!st.ok()) {
    std::printf("the window did not run: %s\n", st.error().display().c_str());
    return 1;
  }
  // Exit 1 when the window failed to run or no picture was written, 0 only when one was.
  return shot ? 0 : 1;
}

}  // namespace
}  // namespace ostrel::test::screenshots

int main(int argc, char** argv) {
  using namespace ostrel::test::screenshots;
  // Duplicate names are printed before any option is handled, so --list and --sizes report them
  // too.
  for (const std::string& name : repeated_names()) std::printf("state \"%s\" is registered twice\n", name.c_str());
  if (argc >= 2 && std::string(argv[1]) == "--sizes") {
    for (const State* s : all_states()) std::printf("%s %d %d\n", s->name.c_str(), s->width, s->height);
    return 0;
  }
  if (argc < 2 || std::string(argv[1]) == "--list") {
    for (const State* s : all_states()) std::printf("%s\n", s->name.c_str());
    // No arguments prints the list but exits 2; an explicit --list exits 0.
    return argc < 2 ? 2 : 0;
  }
  const State* state = find_state(argv[1]);
  if (state == nullptr) {
    std::printf("no state \"%s\" (see --list)\n", argv[1]);
    return 2;
  }
  // A known state still refuses to run while any name is registered twice.
  if (!repeated_names().empty()) return 2;
  const int rc = run(*state, argc > 2 ? std::optional<std::filesystem::path>(argv[2]) : std::nullopt);
  // Flushes so the printed picture path reaches a pipe before the process exits.
  std::fflush(nullptr);
  return rc;
}
