// The all-recipients and all-e-mails windows: one headless frame (the window host over an
// empty main window) with 10, 10,000 and 100,000 entries of mixed statuses, and the frame
// that lays the 100,000 chips out anew (a changed width).
#include <benchmark/benchmark.h>

#ifdef OSTREL_HAVE_TEST_SUPPORT
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ostrel_app.h"
#include "support/app/app_fakes.h"
#include "support/files/temp_dir.h"
#include "ui/assets/fonts.h"
#include "ui/kit/theme.h"
#include "ui/windows/dialog_windows.h"

namespace {

using namespace ostrel;

// Marks every seventh entry from index 3 as failed, every fourth as sent and the rest as pending.
// Failed is checked first, so i = 24 (24 % 7 = 3 and 24 % 4 = 0) is Failed.
gui::app::RecipientStatus mixed(size_t i) {
  if (i % 7 == 3) return gui::app::RecipientStatus::Failed;
  if (i % 4 == 0) return gui::app::RecipientStatus::Sent;
  return gui::app::RecipientStatus::Pending;
}

// Each benchmark gets one app with fake services and its own ImGui context. The destructor drops
// the fonts before destroying the context.
struct Window {
  test::TempDir dir;
  test::AppFakes fakes{dir / "data"};
  std::unique_ptr<gui::app::OstrelApp> app;
  ImGuiContext* ctx = nullptr;

  Window() {
    test::write_config(dir / "data", test::quiet_config());
    app = fakes.create();
    ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1060, 820);
    io.DeltaTime = 1.0f / 60.0f;
    if (!gui::ui::build_fonts(io.Fonts).ok()) std::abort();
    gui::theme::apply(ctx);
  }
  ~Window() {
    gui::ui::forget_fonts();
    ImGui::DestroyContext(ctx);
  }

  void phones(size_t count) {
    std::vector<std::string> list;
    list.reserve(count);
    for (size_t i = 0; i < count; ++i)
      list.push_back(fmt::format("+7(9{:02})1{:02}-{:02}-{:02}", i / 1000000, i / 10000 % 100, i / 100 % 100, i % 100));
    app->set_phones(std::move(list));
    // Indexes phone_status by position up to count, so this runs only after set_phones has
    // installed the list.
    for (size_t i = 0; i < count; ++i) app->phone_status[i] = mixed(i);
    app->show_all_recipients = true;
  }
  void emails(size_t count) {
    core::EmailRecipients list;
    list.reserve(count, count * 32);
    for (size_t i = 0; i < count; ++i) list.push_back(fmt::format("client{}@example.com", i));
    app->set_emails(std::move(list));
    // As with phones, the statuses are written after set_emails has installed the list.
    for (size_t i = 0; i < count; ++i) app->email_status[i] = mixed(i);
    app->show_all_emails = true;
  }

  void frame() {
    ImGui::NewFrame();
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    // An empty full-screen main window lies beneath, so the dialogs that windows::show draws sit
    // over it.
    ImGui::Begin("main", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    ImGui::End();
    gui::ui::windows::show(*app, fakes.ui);
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
  }
};

// The frames of a window already drawn a few times (its layout built before the timing).
void time_frames(benchmark::State& state, Window& window) {
  for (int i = 0; i < 3; ++i) window.frame();
  for (auto _ : state) window.frame();
  // The vertex count of the last timed frame.
  state.counters["vertices"] = ImGui::GetDrawData()->TotalVtxCount;
}

void BM_AllRecipientsFrame(benchmark::State& state) {
  Window window;
  window.phones(static_cast<size_t>(state.range(0)));
  time_frames(state, window);
}
BENCHMARK(BM_AllRecipientsFrame)->Arg(10)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_AllEmailsFrame(benchmark::State& state) {
  Window window;
  window.emails(static_cast<size_t>(state.range(0)));
  time_frames(state, window);
}
BENCHMARK(BM_AllEmailsFrame)->Arg(10)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// Every frame a new screen width: the chips are measured and wrapped anew.
void BM_AllRecipientsRelayout(benchmark::State& state) {
  Window window;
  window.phones(static_cast<size_t>(state.range(0)));
  // One untimed frame at the starting width comes before the loop.
  window.frame();
  bool wide = false;
  for (auto _ : state) {
    // Flips between 1060 and 700 pixels on each iteration, so no two frames in a row share a
    // width.
    wide = !wide;
    ImGui::GetIO().DisplaySize = ImVec2(wide ? 1060 : 700, 820);
    window.frame();
  }
}
BENCHMARK(BM_AllRecipientsRelayout)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
#endif
