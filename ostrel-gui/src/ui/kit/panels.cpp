#include "ui/kit/panels.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <vector>

namespace ostrel::gui::ui::panels {
namespace {

struct FrameLayout {
  ImGuiContext* context = nullptr;
  int frame = -1;
  ImRect free;
};
FrameLayout g_layout;

struct OpenPanel {
  bool fitted = false;
  float bottom = 0;
};
std::vector<OpenPanel> g_open;

ImRect& free_area() {
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (g_layout.context != context || g_layout.frame != ImGui::GetFrameCount()) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    g_layout = {context, ImGui::GetFrameCount(),
                ImRect(viewport->WorkPos, ImVec2(viewport->WorkPos.x + viewport->WorkSize.x,
                                                 viewport->WorkPos.y + viewport->WorkSize.y))};
  }
  return g_layout.free;
}

constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                         ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;

// The panel's window and, inside its margins, the region its content goes into.
void open(const char* id, ImVec2 pos, ImVec2 size, ImU32 fill, Margins m, bool fitted, bool scrolls) {
  ImGui::SetNextWindowPos(pos);
  if (fitted)
    ImGui::SetNextWindowSizeConstraints(ImVec2(size.x, 0), ImVec2(size.x, FLT_MAX));
  else
    ImGui::SetNextWindowSize(size);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, fill);
  ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));
  ImGui::Begin(id, nullptr, kPanelFlags | (fitted ? ImGuiWindowFlags_AlwaysAutoResize : 0));
  ImGui::SetCursorPos(ImVec2(m.left, m.top));
  const ImVec2 inner(std::max(1.0f, size.x - m.left - m.right), fitted ? 0.0f : std::max(1.0f, size.y - m.top - m.bottom));
  ImGui::BeginChild("##content", inner, fitted ? ImGuiChildFlags_AutoResizeY : ImGuiChildFlags_None,
                    scrolls ? ImGuiWindowFlags_None : ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(4);
  g_open.push_back({fitted, m.bottom});
}

}  // namespace

ImRect free_rect() { return free_area(); }

void begin_left(const char* id, float width, ImU32 fill, Margins margins) {
  ImRect& area = free_area();
  open(id, area.Min, ImVec2(width, area.GetHeight()), fill, margins, false, false);
  area.Min.x += width;
}

void begin_top(const char* id, float height, ImU32 fill, Margins margins) {
  ImRect& area = free_area();
  open(id, area.Min, ImVec2(area.GetWidth(), height), fill, margins, false, false);
  area.Min.y += height;
}

void begin_top_fitted(const char* id, ImU32 fill, Margins margins) {
  ImRect& area = free_area();
  open(id, area.Min, ImVec2(area.GetWidth(), 0), fill, margins, true, false);
  area.Min.y += ImGui::GetCurrentWindow()->ParentWindow ? ImGui::GetCurrentWindow()->ParentWindow->Size.y : 0.0f;
}

void begin_bottom(const char* id, float height, ImU32 fill, Margins margins) {
  ImRect& area = free_area();
  open(id, ImVec2(area.Min.x, area.Max.y - height), ImVec2(area.GetWidth(), height), fill, margins, false, false);
  area.Max.y -= height;
}

void begin_central(const char* id, ImU32 fill, Margins margins) {
  ImRect& area = free_area();
  open(id, area.Min, area.GetSize(), fill, margins, false, true);
  area.Min = area.Max;
}

void end() {
  const OpenPanel panel = g_open.back();
  g_open.pop_back();
  ImGui::EndChild();
  if (panel.fitted) ImGui::Dummy(ImVec2(0, panel.bottom));
  ImGui::End();
}

void begin_card(const char* id, ImVec2 size, const CardLooks& looks, bool fit_height) {
  ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, looks.radius);
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, looks.border_width);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, looks.padding);
  ImGui::PushStyleColor(ImGuiCol_ChildBg, looks.fill);
  ImGui::PushStyleColor(ImGuiCol_Border, looks.border);
  ImGuiChildFlags flags = ImGuiChildFlags_AlwaysUseWindowPadding;
  if (looks.border_width > 0) flags |= ImGuiChildFlags_Border;
  if (fit_height) flags |= ImGuiChildFlags_AutoResizeY;
  ImGui::BeginChild(id, size, flags, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(3);
}

void end_card() { ImGui::EndChild(); }

Row::Row(float height, float spacing) : spacing_(spacing) {
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  left_ = start.x;
  right_ = start.x + avail.x;
  middle_ = start.y + (height > 0 ? height : avail.y) * 0.5f;
}

void Row::left(ImVec2 size) {
  if (any_left_) left_ += spacing_;
  any_left_ = true;
  ImGui::SetCursorScreenPos(ImVec2(left_, middle_ - size.y * 0.5f));
  left_ += size.x;
}

void Row::right(ImVec2 size) {
  if (any_right_) right_ -= spacing_;
  any_right_ = true;
  right_ -= size.x;
  ImGui::SetCursorScreenPos(ImVec2(right_, middle_ - size.y * 0.5f));
}

ImVec2 text_size(std::string_view text, FontFace face, float size) {
  ImFont* f = font(face, size);
  if (!f) return ImGui::CalcTextSize(text.data(), text.data() + text.size());
  return f->CalcTextSizeA(f->FontSize, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
}

void text(std::string_view text, FontFace face, float size, ImU32 colour) {
  ImFont* f = font(face, size);
  if (f) ImGui::PushFont(f);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
  if (f) ImGui::PopFont();
}

void text_in(ImDrawList* painter, const ImRect& rect, std::string_view text, FontFace face, float size, ImU32 colour) {
  ImFont* f = font(face, size);
  if (!f) f = ImGui::GetFont();
  const ImVec2 measured = f->CalcTextSizeA(f->FontSize, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
  const ImVec2 pos(rect.Min.x + (rect.GetWidth() - measured.x) * 0.5f, rect.Min.y + (rect.GetHeight() - measured.y) * 0.5f);
  painter->AddText(f, f->FontSize, ImVec2(IM_ROUND(pos.x), IM_ROUND(pos.y)), colour, text.data(), text.data() + text.size());
}

}  // namespace ostrel::gui::ui::panels
