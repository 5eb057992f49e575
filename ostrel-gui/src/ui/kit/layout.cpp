/*
 * Positions the cursor for items before they are drawn. RightToLeft walks a right edge leftwards,
 * WrapRow advances a cursor and breaks rows, and the free functions centre the next item or narrow
 * the content region. For items whose size is known only after drawing, begin_item and end_item
 * keep the last drawn size in the window's state storage under keys hashed from the item id. When
 * that size changes they request another frame, so the next layout uses the new size.
 */
#include "ui/kit/layout.h"

#include <imgui_internal.h>

#include <algorithm>

#include "ui/kit/animation.h"

namespace ostrel::gui::ui::kit {
namespace {

// Width and height get separate keys, both seeded with the item id.
ImGuiID width_key(ImGuiID id) { return ImHashStr("##wrap_w", 0, id); }
ImGuiID height_key(ImGuiID id) { return ImHashStr("##wrap_h", 0, id); }

}  // namespace

RightToLeft::RightToLeft(float spacing, float row_height)
    : RightToLeft(spacing, row_height, ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x) {}

RightToLeft::RightToLeft(float spacing, float row_height, float right)
    : spacing_(spacing), row_height_(row_height), top_(ImGui::GetCursorScreenPos().y), right_(right) {}

void RightToLeft::place(ImVec2 size) {
  if (!first_) right_ -= spacing_;
  first_ = false;
  right_ -= size.x;
  // Centres by half the leftover height, floored to whole pixels: a row of 24 and an item of 17
  // give top + 3.
  const float y = row_height_ > 0 ? top_ + std::floor((row_height_ - size.y) * 0.5f) : top_;
  ImGui::SetCursorScreenPos(ImVec2(right_, y));
}

WrapRow::WrapRow(ImVec2 spacing) : spacing_(spacing) {
  origin_ = cursor_ = ImGui::GetCursorScreenPos();
  // Clamped at 0, so a negative available width puts the right edge at the origin rather than left
  // of it.
  right_ = origin_.x + std::max(0.0f, ImGui::GetContentRegionAvail().x);
}

WrapRow::~WrapRow() {
  if (open_) end();
}

void WrapRow::place(ImVec2 size) {
  // Wraps only when something is already on the row, so an item wider than the whole row is placed
  // at a row start instead of wrapping again.
  if (cursor_.x > origin_.x && cursor_.x + size.x > right_) {
    cursor_.x = origin_.x;
    cursor_.y += row_height_ + spacing_.y;
    row_height_ = 0;
  }
  ImGui::SetCursorScreenPos(cursor_);
  cursor_.x += size.x + spacing_.x;
  row_height_ = std::max(row_height_, size.y);
}

void WrapRow::begin_item(ImGuiID id) {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  // An item never drawn before reads size 0 from storage, so on its first frame it is placed as if
  // it were empty.
  place(ImVec2(storage->GetFloat(width_key(id), 0.0f), storage->GetFloat(height_key(id), 0.0f)));
}

void WrapRow::end_item(ImGuiID id) {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImVec2 size = ImGui::GetItemRectSize();
  // Writing and requesting a frame only on a change stops extra frames once sizes settle.
  if (storage->GetFloat(width_key(id), 0.0f) != size.x || storage->GetFloat(height_key(id), 0.0f) != size.y) {
    storage->SetFloat(width_key(id), size.x);
    storage->SetFloat(height_key(id), size.y);
    request_frame();
  }
}

void WrapRow::end() {
  if (!open_) return;
  open_ = false;
  // The Dummy of the last row's height moves the layout cursor below that row and extends the
  // window's content.
  ImGui::SetCursorScreenPos(ImVec2(origin_.x, cursor_.y));
  ImGui::Dummy(ImVec2(0.0f, row_height_));
}

void centre_next(float width) {
  const float avail = ImGui::GetContentRegionAvail().x;
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  // Never moves left: an item wider than the space starts at the cursor.
  ImGui::SetCursorScreenPos(ImVec2(pos.x + std::max(0.0f, std::floor((avail - width) * 0.5f)), pos.y));
}

void clamp_central_width() {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float left = ImGui::GetCursorScreenPos().x;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  // The right edge sits 20 pixels inside the work area, but the width from the cursor is at least
  // 320 even when that passes the viewport.
  const float limit = std::max(viewport->WorkPos.x + viewport->WorkSize.x - 20 - left, 320.0f);
  if (ImGui::GetContentRegionAvail().x <= limit) return;
  // Both the work rect and the content region are narrowed, so later layout in this window sees
  // the narrower width.
  window->WorkRect.Max.x = left + limit;
  window->ContentRegionRect.Max.x = left + limit;
}

}  // namespace ostrel::gui::ui::kit
