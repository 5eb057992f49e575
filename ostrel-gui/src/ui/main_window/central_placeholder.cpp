/*
 * Fills the main viewport's work area with a borderless, fixed window in the page colour. A white
 * rounded card, 440 by 150, is centred in it. The logo, title and note are drawn straight onto the
 * window's draw list. Each of them is skipped when its image or font is not available.
 */
#include "ui/main_window/central_placeholder.h"

#include <imgui.h>

#include <cstdint>

#include "ui/assets/fonts.h"
#include "ui/kit/palette.h"
#include "ui/assets/images.h"

namespace ostrel::gui::ui {
namespace {

using palette::hex;

}  // namespace

void draw_central_placeholder() {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->WorkPos);
  ImGui::SetNextWindowSize(viewport->WorkSize);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, hex(0xF4F6FA));
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
  ImGui::Begin("##central", nullptr, flags);

  const ImVec2 card_size(440, 150);
  // Centring example: a work area 1280 wide starting at x 0 puts the card's left edge at (1280 −
  // 440) / 2 = 420.
  const ImVec2 card_min(viewport->WorkPos.x + (viewport->WorkSize.x - card_size.x) * 0.5f,
                        viewport->WorkPos.y + (viewport->WorkSize.y - card_size.y) * 0.5f);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(card_min, ImVec2(card_min.x + card_size.x, card_min.y + card_size.y), hex(0xFFFFFF), 14.0f);
  draw->AddRect(card_min, ImVec2(card_min.x + card_size.x, card_min.y + card_size.y), hex(0xE9EDF4), 14.0f);

  const ImVec2 logo_min(card_min.x + 24, card_min.y + 24);
  if (const auto logo = image("bytes://../../assets/qx-icon.png"))
    draw->AddImage(logo->id, logo_min, ImVec2(logo_min.x + 48, logo_min.y + 48));
  if (ImFont* title = font(FontFace::Strong, 22))
    draw->AddText(title, 22, ImVec2(logo_min.x + 64, logo_min.y + 10), hex(0x16233A), "Velisto");
  if (ImFont* body = font(FontFace::Proportional, 14))
    draw->AddText(body, 14, ImVec2(card_min.x + 24, card_min.y + 96), hex(0x5B6675),
                  "Рабочие экраны подключаются — окно уже готово 🚀");

  ImGui::End();
  ImGui::PopStyleColor();
  // The two style variables and the colour are popped only after End, because the window uses them
  // when it begins.
  ImGui::PopStyleVar(2);
}

}  // namespace ostrel::gui::ui
