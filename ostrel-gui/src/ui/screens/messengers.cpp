// The messengers body: the error card, the recipients card, then editor and preview side by side.
#include <imgui.h>

#include <algorithm>

#include "app/ostrel_app.h"
#include "ui/kit/frame.h"
#include "ui/kit/layout.h"
#include "ui/kit/palette.h"
#include "ui/kit/spacing.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"
#include "ui/rules/column_widths.h"
#include "ui/rules/friendly_error.h"
#include "ui/screens/screens.h"
#include "ui/windows/dialog_windows.h"

namespace ostrel::gui::ui {

namespace messengers {

namespace {

// A borderless transparent button in the error colour.
widgets::ButtonStyle error_link(float text_size) {
  widgets::ButtonStyle style;
  style.text_size = text_size;
  style.text = palette::kError;
  return style;
}

void error_card(app::OstrelApp& app, const std::string& error) {
  const FriendlyError shown = friendly_error(error);
  kit::Frame card({palette::kErrorBackground, 1, palette::kErrorBorder, 12.0f, {14, 14, 10, 10}},
                  {.width = kit::kFullWidth});
  const float content_w = card.content_width();
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const auto close_style = error_link(13);
  const auto more_style = error_link(12.5f);
  const ImVec2 close_size = widgets::button_size("×##error_card", close_style);
  const ImVec2 more_size = shown.more ? widgets::button_size("Подробнее", more_style) : ImVec2(0, 0);
  const float buttons_w = close_size.x + (shown.more ? more_size.x + 8 : 0);
  const kit::TextStyle sign{14, palette::kError};
  const kit::TextStyle text{13.5f, palette::kError};
  const float row_h = std::max(close_size.y, kit::text_size("⚠", sign).y);

  ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + (row_h - kit::text_size("⚠", sign).y) / 2));
  kit::label("⚠", sign);
  ImGui::SameLine(0, 2);
  const float text_x = ImGui::GetCursorScreenPos().x;
  // Wrapped before the buttons (the toolkit's wrap position is local to the window).
  const float wrap_x = std::max(start.x + content_w - buttons_w - 8, text_x + 40);
  ImGui::SetCursorScreenPos(ImVec2(text_x, start.y + (row_h - kit::text_size(shown.text, text).y) / 2));
  ImGui::PushTextWrapPos(wrap_x - ImGui::GetWindowPos().x + ImGui::GetScrollX());
  kit::label(shown.text, text);
  ImGui::PopTextWrapPos();
  const float text_bottom = ImGui::GetItemRectMax().y;

  ImGui::SetCursorScreenPos(start);
  kit::RightToLeft right(8, row_h, start.x + content_w);
  right.place(close_size);
  if (widgets::button("×##error_card", close_style)) {
    app.last_error.reset();
    app.show_error_details = false;
  }
  if (shown.more) {
    right.place(more_size);
    if (widgets::button("Подробнее", more_style)) windows::open_dialog(app, app.show_error_details);
  }
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(ImVec2(content_w, std::max(row_h, text_bottom - start.y)));
}

}  // namespace

}  // namespace messengers

namespace central {

void show_messengers(app::OstrelApp& app, const app::UiContext&) {
  kit::clamp_central_width();
  if (app.last_error) {
    const std::string error = *app.last_error;  // the card's "×" may clear it
    messengers::error_card(app, error);
    widgets::space(14);
  }
  recipients::show(app);
  widgets::space(16);

  const ImVec2 top = ImGui::GetCursorScreenPos();
  const float h = std::max(ImGui::GetContentRegionAvail().y, 0.0f);
  // The window's right edge, or the body's scroll bar when it shows (the body's right end is
  // then the bar's left edge, 20 points in from where the window's would be).
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const float right =
      std::min(viewport->WorkPos.x + viewport->WorkSize.x, top.x + ImGui::GetContentRegionAvail().x + 20);
  const auto widths = messengers::column_widths(top.x, right);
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
