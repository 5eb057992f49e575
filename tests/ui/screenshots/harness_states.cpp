// The harness's own states: the application as it starts, and a page of colour swatches at
// known places that checks the harness itself (no offset, no scaling, exact colours).
#include <imgui.h>

#include "app/ostrel_app.h"
#include "ui/screenshots/screenshot_states.h"

namespace ostrel::test::screenshots {
namespace {

void draw_swatches(gui::app::OstrelApp&, const gui::app::UiContext&) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0xF4, 0xF6, 0xFA, 0xFF));
  ImGui::Begin("##swatches", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(ImVec2(40, 40), ImVec2(140, 140), IM_COL32(0x2A, 0x6F, 0xDB, 0xFF));
  draw->AddRectFilled(ImVec2(160, 40), ImVec2(260, 140), IM_COL32(0xE5, 0x48, 0x4D, 0xFF), 14.0f);
  // The window clips its own list inside its padding: the corner goes on the foreground.
  ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(viewport->Size.x - 60, viewport->Size.y - 60), viewport->Size,
                                                IM_COL32(0x16, 0x23, 0x3A, 0xFF));
  ImGui::SetCursorScreenPos(ImVec2(40, 170));
  ImGui::TextUnformatted("Проверка снимков окна 🚀");
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
}

}  // namespace
}  // namespace ostrel::test::screenshots

OSTREL_SCREENSHOT_STATE("start", [](ostrel::gui::app::OstrelApp&) {})
OSTREL_SCREENSHOT_PAGE(
    "swatches", [](ostrel::gui::app::OstrelApp&) {}, ostrel::test::screenshots::draw_swatches)
