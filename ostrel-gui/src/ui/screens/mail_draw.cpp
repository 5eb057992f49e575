/*
 * Implements the drawing helpers for the mail screens: a frame that draws its fill and border
 * after its content, a panel filling the window, a wrapping row layout, sized text, styled
 * buttons, a segmented control and a multiline field bound to a std::string. Frame splits the
 * window's draw list into two channels. Content goes to channel 1 while it is drawn; the
 * destructor, once the final size is known, draws the background into channel 0 and merges the
 * channels so the background lands underneath. Text and button helpers push a font for their size
 * and pop it within the same call.
 */
#include "ui/screens/mail_draw.h"

#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "ui/kit/palette.h"

namespace ostrel::gui::ui::mail_draw {

// Construction and destruction must happen in the same window, since both use that window's draw
// list for the split and the merge.
Frame::Frame(const FrameStyle& style) : style_(style) {
  start_ = ImGui::GetCursorScreenPos();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  splitter_.Split(dl, 2);
  // Content goes to channel 1 so the background, added later to channel 0, ends up behind it.
  splitter_.SetCurrentChannel(dl, 1);
  ImGui::SetCursorScreenPos(ImVec2(start_.x + style.margins.left, start_.y + style.margins.top));
  // With a width, content width is the width less both margins, at least 1: 300 wide with 14-point
  // margins gives 272. Without a width it stays 0, and no item width is pushed.
  if (style.width > 0) content_width_ = std::max(style.width - style.margins.left - style.margins.right, 1.0f);
  // The group collects everything drawn until the destructor, so its rectangle is the extent of
  // the content.
  ImGui::BeginGroup();
  if (content_width_ > 0) ImGui::PushItemWidth(content_width_);
}

Frame::~Frame() {
  if (content_width_ > 0) ImGui::PopItemWidth();
  ImGui::EndGroup();
  // After EndGroup the last item is the group, so this is the bottom-right corner of the content.
  const ImVec2 inner_max = ImGui::GetItemRectMax();
  // Without a set width, the frame ends at the content's right edge plus the right margin; its
  // height is at least min_height.
  float width = style_.width > 0 ? style_.width : inner_max.x + style_.margins.right - start_.x;
  float height = std::max(inner_max.y + style_.margins.bottom - start_.y, style_.min_height);
  const ImVec2 max(start_.x + width, start_.y + height);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  splitter_.SetCurrentChannel(dl, 0);
  // Fill and border are each drawn only when non-zero.
  if (style_.fill) dl->AddRectFilled(start_, max, style_.fill, style_.radius);
  if (style_.border) dl->AddRect(start_, max, style_.border, style_.radius, 0, style_.border_width);
  splitter_.Merge(dl);
  splitter_.ClearFreeMemory();
  // The cursor goes back to the start and a dummy of the full size is submitted, so layout
  // advances past the whole frame, margins included.
  ImGui::SetCursorScreenPos(start_);
  ImGui::Dummy(ImVec2(width, height));
}

// Paints the window's inner rectangle and puts the cursor inside the margins; width and height are
// clamped at 0 when the margins exceed the window.
PanelArea begin_panel(ImU32 fill, const Margins& m) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImRect r = window->InnerRect;
  window->DrawList->AddRectFilled(r.Min, r.Max, fill);
  ImGui::SetCursorScreenPos(ImVec2(r.Min.x + m.left, r.Min.y + m.top));
  return {r.Min.x + m.left, r.Min.y + m.top, std::max(r.GetWidth() - m.left - m.right, 0.0f),
          std::max(r.GetHeight() - m.top - m.bottom, 0.0f)};
}

WrapRow::WrapRow(float right, float spacing_x, float spacing_y)
    : left_(ImGui::GetCursorScreenPos().x), right_(right), spacing_x_(spacing_x), spacing_y_(spacing_y),
      x_(left_), y_(ImGui::GetCursorScreenPos().y) {}

// The first item stays at the start. A later item that would pass right wraps below the tallest
// item on the current line. With left 100, right 300 and spacing 6, items 120 and 90 wide: 220 + 6
// + 90 = 316 > 300, so the second goes to x 100 on the next line.
void WrapRow::place(ImVec2 size) {
  if (!first_) {
    if (x_ + spacing_x_ + size.x > right_) {
      x_ = left_;
      y_ += line_height_ + spacing_y_;
      line_height_ = 0;
    } else {
      x_ += spacing_x_;
    }
  }
  first_ = false;
  ImGui::SetCursorScreenPos(ImVec2(x_, y_));
  x_ += size.x;
  line_height_ = std::max(line_height_, size.y);
}

void space(float height) { ImGui::Dummy(ImVec2(0, height)); }

void push_font(float size, FontFace face) {
  // Falls back to the current font when font() gives none, so every push can still be paired with
  // a PopFont.
  ImFont* f = font(face, size);
  ImGui::PushFont(f ? f : ImGui::GetFont());
}

void text(std::string_view s, float size, ImU32 colour, FontFace face) {
  push_font(size, face);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  // Passing the end pointer draws exactly the view's bytes, which need not be null-terminated.
  ImGui::TextUnformatted(s.data(), s.data() + s.size());
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

void text_wrapped(std::string_view s, float size, ImU32 colour, float wrap_width) {
  push_font(size);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  // The wrap position is in window-local coordinates, so the width is added to the cursor's local
  // x.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap_width);
  ImGui::TextUnformatted(s.data(), s.data() + s.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

ImVec2 text_size(std::string_view s, float size, FontFace face) {
  push_font(size, face);
  // true hides any text after "##", as ImGui does when it shows labels.
  const ImVec2 out = ImGui::CalcTextSize(s.data(), s.data() + s.size(), true);
  ImGui::PopFont();
  return out;
}

ImVec2 button_size(const char* label, const ButtonStyle& style) {
  push_font(style.text_size, style.strong ? FontFace::Strong : FontFace::Proportional);
  const ImVec2 t = ImGui::CalcTextSize(label, nullptr, true);
  ImGui::PopFont();
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  // Each axis uses the style's size when positive, otherwise the text plus frame padding on both
  // sides; the height then rises to min_height. Text 40×15 with padding 4×3 gives 48×21, or 48×28
  // with min_height 28.
  ImVec2 size(style.size.x > 0 ? style.size.x : t.x + 2 * pad.x, style.size.y > 0 ? style.size.y : t.y + 2 * pad.y);
  size.y = std::max(size.y, style.min_height);
  return size;
}

bool button(const char* label, const ButtonStyle& style) {
  const ImVec2 size = button_size(label, style);
  push_font(style.text_size, style.strong ? FontFace::Strong : FontFace::Proportional);
  ImGui::PushStyleColor(ImGuiCol_Text, style.text);
  // Without a fill, fixed tints from palette::hex replace the theme's hover and active colours;
  // with a fill, the theme's colours are kept.
  const ImU32 fill = style.fill ? style.fill : palette::hex(0, 0);
  ImGui::PushStyleColor(ImGuiCol_Button, fill);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, style.fill ? ImGui::GetColorU32(ImGuiCol_ButtonHovered) : palette::hex(0x000000, 12));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, style.fill ? ImGui::GetColorU32(ImGuiCol_ButtonActive) : palette::hex(0x000000, 24));
  ImGui::PushStyleColor(ImGuiCol_Border, style.border ? style.border : palette::hex(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, style.radius);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, style.border ? 1.0f : 0.0f);
  const bool clicked = ImGui::Button(label, size);
  // Pops exactly the two vars and five colours pushed above.
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(5);
  ImGui::PopFont();
  return clicked;
}

bool small_bordered_button(const char* label) {
  return button(label, {.text_size = 12, .text = palette::kBody, .fill = palette::kCard, .border = palette::kBorder,
                        .radius = 8, .min_height = 28});
}

bool secondary_button(const char* label, float width) {
  return button(label, {.text_size = 13, .text = palette::kBody, .fill = palette::kCard, .border = palette::kBorder,
                        .radius = 10, .size = ImVec2(width, 0), .min_height = 34});
}

// Each item is a label and whether it is enabled. A disabled item is neither shown as selected nor
// reported, even when its index equals selected.
std::optional<size_t> segment(const char* id, std::span<const std::pair<const char*, bool>> items, size_t selected) {
  std::optional<size_t> clicked;
  ImGui::PushID(id);
  Frame frame({.fill = palette::kControlPill, .radius = 9, .margins = {3, 3, 3, 3}});
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& [label, enabled] = items[i];
    // Zero item spacing makes SameLine put the segments edge to edge.
    if (i > 0) ImGui::SameLine();
    const ImVec2 t = text_size(label, 12.5f);
    // Each segment is its label plus 14 points on each side, and 26 points tall.
    const ImVec2 size(t.x + 28, 26);
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    ImGui::BeginDisabled(!enabled);
    // Pushing the index keeps segments with the same label on distinct ids.
    ImGui::PushID(static_cast<int>(i));
    const bool pressed = ImGui::InvisibleButton(label, size);
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    ImGui::EndDisabled();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 max(pos.x + size.x, pos.y + size.y);
    const bool is_selected = enabled && i == selected;
    ImU32 colour = enabled ? palette::kBody : palette::kDisabledText;
    if (is_selected) {
      // The selected segment gets a shadow one point lower under a card-coloured fill.
      dl->AddRectFilled(ImVec2(pos.x, pos.y + 1), ImVec2(max.x, max.y + 1), palette::hex(0x000000, 30), 7);
      dl->AddRectFilled(pos, max, palette::kCard, 7);
      colour = palette::kDark;
    } else if (enabled && hovered) {
      dl->AddRectFilled(pos, max, palette::hex(0xFFFFFF, 120), 7);
    }
    // The label is drawn centred by hand over the invisible button; no label is drawn when the
    // font is unavailable.
    if (ImFont* f = font(FontFace::Proportional, 12.5f))
      dl->AddText(f, f->FontSize, ImVec2(pos.x + (size.x - t.x) * 0.5f, pos.y + (size.y - t.y) * 0.5f), colour, label);
    if (enabled && hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (enabled && pressed) clicked = i;
  }
  ImGui::PopStyleVar();
  ImGui::PopID();
  return clicked;
}

namespace {
// When the text outgrows the buffer, ImGui asks for a resize: the string takes the new length and
// hands back its data pointer as the buffer.
int resize_string(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* text = static_cast<std::string*>(data->UserData);
    text->resize(static_cast<size_t>(data->BufTextLen));
    data->Buf = text->data();
  }
  return 0;
}
}  // namespace

bool multiline_with_hint(const char* label, const char* hint, std::string& text, ImVec2 size) {
  // The std::string serves as the buffer itself, and resize_string grows it as the user types.
  return ImGui::InputTextEx(label, hint, text.data(), static_cast<int>(text.capacity()) + 1, size,
                            ImGuiInputTextFlags_Multiline | ImGuiInputTextFlags_CallbackResize, resize_string,
                            &text);
}

// Puts the next item on the current line so it ends at right, but never left of where the cursor
// already is.
void align_right(float width, float right) {
  ImGui::SameLine();
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(std::max(right - width, pos.x), pos.y));
}

}  // namespace ostrel::gui::ui::mail_draw
