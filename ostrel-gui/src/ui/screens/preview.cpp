// The preview card: the message as typed, in a chat bubble on a small "screen".
#include <imgui.h>

#include <algorithm>
#include <string>

#include "app/ostrel_app.h"
#include "core/unicode_text.h"
#include "ui/kit/emoji.h"
#include "ui/kit/frame.h"
#include "ui/kit/layout.h"
#include "ui/kit/palette.h"
#include "ui/kit/spacing.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"
#include "ui/screens/screens.h"

namespace ostrel::gui::ui {

namespace preview {

namespace {

constexpr float kBubbleText = 12.5f;

// The bubble at the right end of a row `row_w` wide, at most `max_w` wide; its lower right
// corner is the sharp one.
void bubble(const std::string& text, float row_w, float max_w) {
  constexpr float kMarginsX = 12 + 12;
  std::string one_line = text;
  std::replace(one_line.begin(), one_line.end(), '\n', ' ');
  // As wide as the text on one line (pictures are a little wider than glyphs), within the limit.
  const float natural = kit::text_size(one_line, {kBubbleText}).x + kMarginsX + 8;
  const float time_w = kit::text_size("12:04", {10}).x + kMarginsX;
  const float w = std::min(std::max(natural, time_w), max_w);
  const ImVec2 row = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(row.x + row_w - w, row.y));
  kit::Frame frame({palette::kSelected, 1, palette::kDivider, kit::CornerRadii(13, 13, 13, 4), {12, 12, 10, 10}},
                   {.width = w});
  emoji::rich_text(text, kBubbleText, palette::kDark);
  widgets::space(2);
  const kit::TextStyle time{10, palette::kCaptions};
  ImGui::SetCursorScreenPos(
      ImVec2(row.x + row_w - 12 - kit::text_size("12:04", time).x, ImGui::GetCursorScreenPos().y));
  kit::label("12:04", time);
}

}  // namespace

void show(app::OstrelApp& app, float width, float height) {
  kit::Frame card(kit::kWhiteCard, {.width = width, .min_height = height});
  const float content_w = card.content_width();
  const float content_bottom = ImGui::GetCursorScreenPos().y + std::max(height - 40, 0.0f);
  widgets::micro_label("Предпросмотр");
  widgets::space(12);

  const float screen_min_h = std::max(content_bottom - ImGui::GetCursorScreenPos().y - 32, 160.0f);
  kit::Frame screen({palette::kPage, 0, 0, 12.0f, {14, 14, 14, 14}}, {.width = content_w, .min_height = screen_min_h});
  const float inner_w = screen.content_width();
  const std::string text = core::trim_unicode(app.message);
  if (text.empty()) {
    ImGui::Dummy(ImVec2(inner_w, std::max(0.0f, 0.4f * screen_min_h - ImGui::GetStyle().ItemSpacing.y)));
    kit::centred_wrapped_text("Начните печатать —\nсообщение появится здесь", {12, palette::kMuted});
  } else {
    bubble(text, inner_w, std::max(width - 68, 120.0f));
  }
}

}  // namespace preview

}  // namespace ostrel::gui::ui
