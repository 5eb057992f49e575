// The messengers body: the error card, the recipients card, then editor and preview side by side.
#include <imgui.h>

#include <algorithm>

#include "app/ostrel_app.h"
#include "ui/kit/content_frame.h"
#include "ui/kit/palette.h"
#include "ui/main_window/main_window.h"
#include "ui/rules/column_widths.h"
#include "ui/rules/friendly_error.h"
#include "ui/screens/screens.h"

namespace ostrel::gui::ui {

namespace messengers {

namespace {

void error_card(OstrelApp& app, const std::string& error) {
  const FriendlyError shown = friendly_error(error);
  frame::Style look;
  look.fill = palette::kErrorBackground;
  look.border = palette::kErrorBorder;
  look.border_width = 1;
  look.radius = 12;
  look.margins = {14, 14, 10, 10};
  look.width = ImGui::GetContentRegionAvail().x;
  const float content_w = frame::begin(look);

  const ImVec2 start = ImGui::GetCursorScreenPos();
  // The buttons at the right end, laid out from right to left.
  const ImVec2 close_size = frame::flat_button_size("×", 13);
  const ImVec2 more_size = shown.more ? frame::flat_button_size("Подробнее", 12.5f) : ImVec2(0, 0);
  const float buttons_w = close_size.x + (shown.more ? more_size.x + ImGui::GetStyle().ItemSpacing.x : 0);
  const float row_h = std::max(close_size.y, frame::text_size("⚠", 14).y);

  ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + (row_h - frame::text_size("⚠", 14).y) / 2));
  frame::text("⚠", 14, palette::kError);
  ImGui::SameLine(0, 2);
  const float text_x = ImGui::GetCursorScreenPos().x;
  const float text_h = frame::text_size(shown.text, 13.5f).y;
  ImGui::SetCursorScreenPos(ImVec2(text_x, start.y + (row_h - text_h) / 2));
  frame::push_wrap_at(std::max(start.x + content_w - buttons_w - 8, text_x + 40));
  ImGui::PushFont(font(FontFace::Proportional, 13.5f));
  ImGui::PushStyleColor(ImGuiCol_Text, palette::kError);
  ImGui::TextWrapped("%s", shown.text.c_str());
  ImGui::PopStyleColor();
  ImGui::PopFont();
  ImGui::PopTextWrapPos();
  const float text_bottom = ImGui::GetItemRectMax().y;

  float right = start.x + content_w - close_size.x;
  ImGui::SetCursorScreenPos(ImVec2(right, start.y + (row_h - close_size.y) / 2));
  if (frame::flat_button("×##error_card", 13, palette::kError)) {
    app.last_error.reset();
    app.show_error_details = false;
  }
  if (shown.more) {
    right -= ImGui::GetStyle().ItemSpacing.x + more_size.x;
    ImGui::SetCursorScreenPos(ImVec2(right, start.y + (row_h - more_size.y) / 2));
    if (frame::flat_button("Подробнее", 12.5f, palette::kError)) app.show_error_details = true;
  }
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(ImVec2(content_w, std::max(row_h, text_bottom - start.y)));
  frame::end();
}

// Vertical space of exactly `h` points between two items.
void space(float h) {
  ImGui::Dummy(ImVec2(0, std::max(0.0f, h - ImGui::GetStyle().ItemSpacing.y * 2)));
}

}  // namespace

}  // namespace messengers

namespace central {

void show_messengers(OstrelApp& app, const UiContext&) {
  clamp_central_width();
  if (app.last_error) {
    const std::string error = *app.last_error;  // the card's "×" may clear it
    messengers::error_card(app, error);
    messengers::space(14);
  }
  recipients::show(app);
  messengers::space(16);

  const ImVec2 top = ImGui::GetCursorScreenPos();
  const float h = std::max(ImGui::GetContentRegionAvail().y, 0.0f);
  const auto widths = messengers::column_widths(top.x, ImGui::GetWindowPos().x + ImGui::GetWindowWidth());
  ImGui::BeginGroup();
  message::show(app, widths.editor, h);
  ImGui::EndGroup();
  ImGui::SetCursorScreenPos(ImVec2(top.x + widths.editor + 16, top.y));
  ImGui::BeginGroup();
  preview::show(app, widths.preview, h);
  ImGui::EndGroup();
}

}  // namespace central

}  // namespace ostrel::gui::ui
