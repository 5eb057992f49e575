#include "ui/screenshots/clicking_state.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <string>

#include "ui/kit/item_probe.h"
#include "ui/main_window/main_window.h"

namespace ostrel::test::screenshots {
namespace {

// Draws the main window and clicks the labelled item once it has been drawn: the press and
// the release go into the toolkit's queue at the start of a frame, after whatever the window
// backend queued, so the real pointer of the display cannot move them.
class ClickingFrame {
 public:
  explicit ClickingFrame(std::string label) : label_(std::move(label)) {}

  void draw(gui::app::OstrelApp& app, const gui::app::UiContext& ui) {
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (!probe_) {
      probe_ = std::make_unique<gui::ui::ItemProbe>(context);
      ImGuiContextHook hook;
      hook.Type = ImGuiContextHookType_NewFramePre;
      hook.Callback = [](ImGuiContext*, ImGuiContextHook* h) { static_cast<ClickingFrame*>(h->UserData)->step(); };
      hook.UserData = this;
      ImGui::AddContextHook(context, &hook);
    }
    gui::ui::draw_frame(app, ui);
  }

 private:
  // One step a frame: wait until the item stays in one place (the layout settles over the
  // first frames), then move there, press, release.
  void step() {
    ImGuiIO& io = ImGui::GetIO();
    if (stage_ == 0) {
      const gui::ui::ProbedItem* item = probe_->find(label_);
      if (item == nullptr) return;
      const ImVec2 centre = item->centre();
      steady_ = centre.x == at_.x && centre.y == at_.y ? steady_ + 1 : 0;
      at_ = centre;
      if (steady_ < 3) return;
      stage_ = 1;
    }
    if (stage_ > 3) return;
    io.AddMousePosEvent(at_.x, at_.y);
    if (stage_ == 2) io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
    if (stage_ == 3) io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
    ++stage_;
  }

  std::string label_;
  std::unique_ptr<gui::ui::ItemProbe> probe_;
  int stage_ = 0, steady_ = 0;
  ImVec2 at_{-1, -1};
};

}  // namespace

State clicking(std::string name, Prepare prepare, std::string label) {
  auto frame = std::make_shared<ClickingFrame>(std::move(label));
  State state{std::move(name), std::move(prepare),
              [frame](gui::app::OstrelApp& app, const gui::app::UiContext& ui) { frame->draw(app, ui); }};
  state.settle_frames = 20;
  return state;
}

}  // namespace ostrel::test::screenshots
