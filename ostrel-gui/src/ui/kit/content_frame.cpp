/*
 * Paints a frame behind content whose size is known only once it has been drawn, and draws text
 * and buttons at a given size, colour and face. begin() records the cursor, splits the window's
 * painter into two channels and draws the content on the front one inside a group. end() measures
 * that group, paints the fill and border on the back channel, merges the channels and leaves one
 * item covering the whole frame. Open frames are kept on a stack, so each begin must be closed by
 * its end in reverse order and within the same window.
 */
#include "ui/kit/content_frame.h"

#include <imgui_internal.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ui/kit/palette.h"

namespace ostrel::gui::ui::frame {

namespace {

// One open frame: where it starts, its style, and the painter and splitter that keep its channels
// apart until end().
struct Open {
  ImDrawListSplitter split;
  ImDrawList* painter = nullptr;
  ImVec2 start;
  Style style;
};

// The frames open in this frame, innermost last.
std::vector<std::unique_ptr<Open>>& open_frames() {
  static std::vector<std::unique_ptr<Open>> frames;
  return frames;
}

// Falls back to the current font when font() yields null, so callers always get a usable font.
ImFont* sized(float size, FontFace face) {
  ImFont* f = font(face, size);
  return f ? f : ImGui::GetFont();
}

}  // namespace

Style card(float width) {
  Style s;
  s.fill = palette::kCard;
  s.border = palette::kCardBorder;
  s.border_width = 1;
  s.radius = 14;
  s.margins = {20, 20, 18, 18};
  s.width = width;
  return s;
}

// Content is drawn on channel 1 and the frame is painted on channel 0 at end(), so the frame ends
// up beneath it. Example: a card 300 wide with margins 20/20 leaves 300 - 20 - 20 = 260 for
// content. Margins wider than the frame give 0, not a negative width.
float begin(const Style& style) {
  auto& frames = open_frames();
  auto& open = *frames.emplace_back(std::make_unique<Open>());
  open.painter = ImGui::GetWindowDrawList();
  open.style = style;
  open.start = ImGui::GetCursorScreenPos();
  open.split.Split(open.painter, 2);
  open.split.SetCurrentChannel(open.painter, 1);
  ImGui::SetCursorScreenPos(ImVec2(open.start.x + style.margins.left, open.start.y + style.margins.top));
  ImGui::BeginGroup();
  if (style.width <= 0) return 0;
  return std::max(0.0f, style.width - style.margins.left - style.margins.right);
}

// Pops the innermost frame, so an end closes the most recent begin.
void end() {
  auto& frames = open_frames();
  IM_ASSERT(!frames.empty());
  std::unique_ptr<Open> open = std::move(frames.back());
  frames.pop_back();
  ImGui::EndGroup();
  const Style& s = open->style;
  const ImVec2 content_max = ImGui::GetItemRectMax();
  // With no fixed width the frame reaches the content's right edge plus the right margin. The
  // height is the content's bottom plus the bottom margin, and never less than min_height.
  const float width = s.width > 0 ? s.width : content_max.x + s.margins.right - open->start.x;
  const float height = std::max(content_max.y + s.margins.bottom - open->start.y, s.min_height);
  const ImVec2 max(open->start.x + width, open->start.y + height);
  open->split.SetCurrentChannel(open->painter, 0);
  // A colour with zero alpha paints nothing, so that case is skipped.
  if (s.fill & IM_COL32_A_MASK) open->painter->AddRectFilled(open->start, max, s.fill, s.radius);
  if (s.border_width > 0 && (s.border & IM_COL32_A_MASK)) {
    // Moving the stroke in by half its width keeps a 1-point border (inset 0.5) inside the frame's
    // outer rectangle.
    const float inset = s.border_width / 2;
    open->painter->AddRect(ImVec2(open->start.x + inset, open->start.y + inset), ImVec2(max.x - inset, max.y - inset),
                           s.border, s.radius, 0, s.border_width);
  }
  open->split.Merge(open->painter);
  // Going back to the start and placing a Dummy of the full outer size makes the frame the last
  // item and moves the cursor below it.
  ImGui::SetCursorScreenPos(open->start);
  ImGui::Dummy(ImVec2(width, height));
}

void text(std::string_view text, float size, ImU32 colour, FontFace face) {
  ImGui::PushFont(sized(size, face));
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

ImVec2 text_size(std::string_view text, float size, FontFace face) {
  ImFont* f = sized(size, face);
  return f->CalcTextSizeA(f->FontSize, FLT_MAX, 0, text.data(), text.data() + text.size());
}

// PushTextWrapPos takes a position local to the window. Example: window at x = 100, no scroll,
// screen_x = 500 gives 400.
void push_wrap_at(float screen_x) {
  ImGui::PushTextWrapPos(screen_x - ImGui::GetWindowPos().x + ImGui::GetScrollX());
}

// Every push here is matched by the pops below: 3 style vars and 5 colours. A change to one side
// needs the same change to the other.
bool button(const char* label, const ButtonLook& look, ImVec2 size, bool hand) {
  ImGui::PushFont(sized(look.text_size, FontFace::Proportional));
  ImGui::PushStyleColor(ImGuiCol_Text, look.text);
  ImGui::PushStyleColor(ImGuiCol_Button, look.fill);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, look.hovered);
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, look.pressed);
  ImGui::PushStyleColor(ImGuiCol_Border, look.border);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, look.border_width);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, look.radius);
  // A negative padding x means the theme's FramePadding should be used.
  const ImVec2 padding = look.padding.x < 0 ? ImGui::GetStyle().FramePadding : look.padding;
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, padding);
  const bool clicked = ImGui::Button(label, size);
  if (hand && ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(5);
  ImGui::PopFont();
  return clicked;
}

// The look's fill and border stay 0, so only the hover and press shades show behind the label.
bool flat_button(const char* label, float size, ImU32 colour) {
  ButtonLook look;
  look.text_size = size;
  look.text = colour;
  look.hovered = palette::hex(0x000000, 12);
  look.pressed = palette::hex(0x000000, 24);
  return button(label, look);
}

ImVec2 flat_button_size(const char* label, float size) {
  // FindRenderedTextEnd stops before any "##" id suffix, so only the visible label is measured.
  // The padding is the theme's, which is what flat_button uses because its look keeps the default
  // negative padding.
  const char* end = ImGui::FindRenderedTextEnd(label);
  const ImVec2 t = text_size(std::string_view(label, end - label), size);
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  return ImVec2(t.x + pad.x * 2, t.y + pad.y * 2);
}

}  // namespace ostrel::gui::ui::frame
