/*
 * Adapts the application state to the window runner. OstrelWindowApp owns an OstrelApp and hands
 * each update to it together with a ToolkitFrameView. Through that view the state applies the
 * theme, draws the main window frame and recovers the toolkit's frame state after errors.
 */
#include "ui/runner/ostrel_window_app.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "app/ostrel_app.h"
#include "ui/kit/theme.h"
#include "ui/main_window/main_window.h"

namespace ostrel::gui::ui {
namespace {

class ToolkitFrameView final : public app::FrameView {
 public:
  void apply_theme() override { theme::apply(ImGui::GetCurrentContext()); }
  void draw(app::OstrelApp& app, const app::UiContext& ui) override { draw_frame(app, ui); }
  void recover() override { ImGui::ErrorCheckEndFrameRecover(nullptr); }
};

class OstrelWindowApp final : public App {
 public:
  explicit OstrelWindowApp(std::unique_ptr<app::OstrelApp> state) : state_(std::move(state)) {}
  void update(const app::UiContext& ui) override { state_->update(ui, view_); }

 private:
  std::unique_ptr<app::OstrelApp> state_;
  ToolkitFrameView view_;
};

}  // namespace

std::unique_ptr<App> make_ostrel_app(const CreationContext& creation) {
  return std::make_unique<OstrelWindowApp>(app::OstrelApp::create(app::AppServices::system(creation.ui)));
}

}  // namespace ostrel::gui::ui
