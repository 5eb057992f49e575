/*
 * Draws an error banner: the optional icon and the wrapped text inside a pale red frame, with a
 * flat cross button at the top right whose click is returned. The text's wrap position is computed
 * to stop short of the cross. The cross is then placed back at the banner's top line, and the
 * cursor is left below whichever of the two ends lower. The Frame paints itself when it goes out
 * of scope at the end of the function.
 */
#include "ui/kit/error_banner.h"

#include <imgui.h>

#include <algorithm>

#include "ui/kit/form_fields.h"
#include "ui/kit/frame.h"
#include "ui/kit/palette.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"

namespace ostrel::gui::ui::kit {

bool error_banner(std::string_view text, const char* cross_label, const ErrorBannerLooks& looks, float width) {
  Frame banner({.fill = palette::kErrorBackground,
                .border_width = 1,
                .border = palette::kErrorBorder,
                .rounding = 12,
                .margin = {14, 14, 10, 10}},
               {.width = width});
  widgets::ButtonStyle cross = flat_text_button(looks.cross_size, palette::kError);
  // Zero vertical padding makes the cross as high as one text line.
  cross.padding = ImVec2(4, 0);  // as high as the text line
  const ImVec2 cross_size = widgets::button_size(cross_label, cross);
  const ImVec2 start = ImGui::GetCursorScreenPos();
  // The frame's inner width, which is 0 when the frame takes its width from the content.
  const float right = start.x + banner.content_width();
  if (looks.icon) {
    label(looks.icon, {looks.icon_size, palette::kError});
    ImGui::SameLine();
  }
  // The text wraps short of the cross.
  const float room = std::max(right - ImGui::GetCursorScreenPos().x - cross_size.x - 8, 40.0f);
  // PushTextWrapPos takes a position local to the window, so the room is added to the window-local
  // cursor x.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + room);
  label(text, {looks.text_size, palette::kError});
  ImGui::PopTextWrapPos();
  const float bottom = ImGui::GetCursorScreenPos().y;
  ImGui::SetCursorScreenPos(ImVec2(right - cross_size.x, start.y));
  const bool clicked = widgets::button(cross_label, cross).clicked;
  // The cursor goes below the lower of the text and the cross, and the Dummy registers that
  // position for the frame's measurement.
  ImGui::SetCursorScreenPos(ImVec2(start.x, std::max(bottom, ImGui::GetCursorScreenPos().y)));
  ImGui::Dummy(ImVec2(0, 0));
  return clicked;
}

}  // namespace ostrel::gui::ui::kit
