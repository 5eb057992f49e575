// The preview card: the message as typed, in a chat bubble on a small "screen".
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "app/ostrel_app.h"
#include "core/unicode_text.h"
#include "core/utf8.h"
#include "ui/kit/content_frame.h"
#include "ui/kit/palette.h"
#include "ui/screens/screens.h"

namespace ostrel::gui::ui {

namespace preview {

namespace {

void space(float h) { ImGui::Dummy(ImVec2(0, std::max(0.0f, h - ImGui::GetStyle().ItemSpacing.y * 2))); }

// Interim caption: capitals, each followed by a thin space, 11 points.
void micro_label(std::string_view text) {
  std::string shown;
  for (size_t i = 0; i < text.size();) {
    char32_t c = core::decode_next(text, i);
    if (c >= U'a' && c <= U'z') c -= 0x20;
    if (c >= U'а' && c <= U'я') c -= 0x20;
    if (c == U'ё') c = U'Ё';
    core::append_utf8(shown, c);
    core::append_utf8(shown, U'\u2009');
  }
  frame::text(shown, 11, palette::kCaptions);
}

// The bubble: right-aligned in the row of `row_w`, at most `max_w` wide, sharp lower right corner.
void bubble(std::string_view text, float row_w, float max_w) {
  constexpr float kLeft = 12, kRight = 12, kTop = 10, kBottom = 10;
  std::string one_line(text);
  std::replace(one_line.begin(), one_line.end(), '\n', ' ');
  ImFont* body = font(FontFace::Proportional, 12.5f);
  const float inner_max = max_w - kLeft - kRight;
  const ImVec2 text_size = body->CalcTextSizeA(body->FontSize, FLT_MAX, inner_max, one_line.c_str());
  const ImVec2 time_size = frame::text_size("12:04", 10);
  const float inner_w = std::min(std::max(text_size.x, time_size.x), inner_max);
  const float w = inner_w + kLeft + kRight;
  const ImVec2 row = ImGui::GetCursorScreenPos();
  const ImVec2 min(row.x + row_w - w, row.y);

  ImDrawList* painter = ImGui::GetWindowDrawList();
  ImDrawListSplitter split;
  split.Split(painter, 2);
  split.SetCurrentChannel(painter, 1);
  ImGui::SetCursorScreenPos(ImVec2(min.x + kLeft, min.y + kTop));
  ImGui::BeginGroup();
  frame::push_wrap_at(min.x + kLeft + inner_w);
  ImGui::PushFont(body);
  ImGui::PushStyleColor(ImGuiCol_Text, palette::kDark);
  ImGui::TextWrapped("%s", one_line.c_str());
  ImGui::PopStyleColor();
  ImGui::PopFont();
  ImGui::PopTextWrapPos();
  ImGui::Dummy(ImVec2(0, std::max(0.0f, 2 - ImGui::GetStyle().ItemSpacing.y)));
  ImGui::SetCursorScreenPos(ImVec2(min.x + kLeft + inner_w - time_size.x, ImGui::GetCursorScreenPos().y));
  frame::text("12:04", 10, palette::kCaptions);
  ImGui::EndGroup();
  const ImVec2 max(min.x + w, ImGui::GetItemRectMax().y + kBottom);

  split.SetCurrentChannel(painter, 0);
  // Corners 13, 13, 13 and 4 at the lower right.
  painter->PathClear();
  painter->PathArcTo(ImVec2(min.x + 13, min.y + 13), 13, IM_PI, IM_PI * 1.5f);
  painter->PathArcTo(ImVec2(max.x - 13, min.y + 13), 13, IM_PI * 1.5f, IM_PI * 2);
  painter->PathArcTo(ImVec2(max.x - 4, max.y - 4), 4, 0, IM_PI * 0.5f);
  painter->PathArcTo(ImVec2(min.x + 13, max.y - 13), 13, IM_PI * 0.5f, IM_PI);
  painter->PathFillConvex(palette::kSelected);
  painter->PathArcTo(ImVec2(min.x + 13, min.y + 13), 12.5f, IM_PI, IM_PI * 1.5f);
  painter->PathArcTo(ImVec2(max.x - 13, min.y + 13), 12.5f, IM_PI * 1.5f, IM_PI * 2);
  painter->PathArcTo(ImVec2(max.x - 4, max.y - 4), 3.5f, 0, IM_PI * 0.5f);
  painter->PathArcTo(ImVec2(min.x + 13, max.y - 13), 12.5f, IM_PI * 0.5f, IM_PI);
  painter->PathStroke(palette::kDivider, ImDrawFlags_Closed, 1);
  split.Merge(painter);
  ImGui::SetCursorScreenPos(row);
  ImGui::Dummy(ImVec2(row_w, max.y - min.y));
}

}  // namespace

void show(OstrelApp& app, float width, float height) {
  frame::Style card = frame::card(width);
  card.min_height = height;
  const float content_w = frame::begin(card);
  const float content_bottom = ImGui::GetCursorScreenPos().y + std::max(height - 40, 0.0f);
  micro_label("Предпросмотр");
  space(12);

  const float screen_min_h = std::max(content_bottom - ImGui::GetCursorScreenPos().y - 32, 160.0f);
  frame::Style screen;
  screen.fill = palette::kPage;
  screen.radius = 12;
  screen.margins = {14, 14, 14, 14};
  screen.width = content_w;
  screen.min_height = screen_min_h;
  const float inner_w = frame::begin(screen);
  const std::string text = core::trim_unicode(app.message);
  if (text.empty()) {
    ImGui::Dummy(ImVec2(inner_w, std::max(0.0f, 0.4f * screen_min_h - ImGui::GetStyle().ItemSpacing.y)));
    for (const char* line : {"Начните печатать —", "сообщение появится здесь"}) {
      const ImVec2 size = frame::text_size(line, 12);
      ImGui::SetCursorScreenPos(
          ImVec2(ImGui::GetCursorScreenPos().x + std::max(0.0f, (inner_w - size.x) / 2), ImGui::GetCursorScreenPos().y));
      frame::text(line, 12, palette::kMuted);
    }
  } else {
    bubble(text, inner_w, std::max(width - 68, 120.0f));
  }
  frame::end();
  frame::end();
}

}  // namespace preview

}  // namespace ostrel::gui::ui
