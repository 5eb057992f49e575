/*
 * Lays panels out as fixed windows that each take a strip from one shared free rectangle. Left,
 * top and bottom panels cut from its edges, and the central panel takes what is left. The
 * rectangle starts as the main viewport's work area at the first panel of a frame and is reset by
 * a NewFramePre hook added to each context on first use. open() begins the window and a content
 * child and pushes the panel on a stack that end() pops, so each begin_ call needs a matching
 * end() in nesting order.
 */
#include "ui/kit/panels.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace ostrel::gui::ui::panels {
namespace {

// What the panels of the current frame have left; forgotten at every new frame of any
// context (a hook on each context that draws panels).
struct FrameLayout {
  // False until the first panel of a frame sets free from the viewport.
  bool valid = false;
  ImRect free;
};
FrameLayout g_layout;

struct OpenPanel {
  // A fitted panel ends with a dummy of its bottom margin, because its child sizes itself to its
  // content.
  bool fitted = false;
  float bottom = 0;
};
// Stack of the open panels; end() pops the latest one.
std::vector<OpenPanel> g_open;

void forget_layout(ImGuiContext*, ImGuiContextHook*) {
  g_layout.valid = false;
  g_open.clear();
}

ImRect& free_area() {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  // The hook is found by its callback, so it is added only once per context.
  const bool hooked = std::any_of(g.Hooks.begin(), g.Hooks.end(),
                                  [](const ImGuiContextHook& hook) { return hook.Callback == &forget_layout; });
  if (!hooked) {
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_NewFramePre;
    hook.Callback = &forget_layout;
    ImGui::AddContextHook(&g, &hook);
    // A newly hooked context must not reuse a layout left over from another context's frame.
    g_layout.valid = false;
  }
  if (!g_layout.valid) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    g_layout = {true, ImRect(viewport->WorkPos, ImVec2(viewport->WorkPos.x + viewport->WorkSize.x,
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
  // A fitted panel fixes the width and lets the height follow the content through auto-resize.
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
  // Window padding is 0, so the margins become the child's offset.
  ImGui::SetCursorPos(ImVec2(m.left, m.top));
  // The child fills the window minus the margins, at least 1 pixel each way; a fitted child gets
  // height 0 and resizes to its content along Y.
  const ImVec2 inner(std::max(1.0f, size.x - m.left - m.right),
                     fitted ? 0.0f : std::max(1.0f, size.y - m.top - m.bottom));
  ImGui::BeginChild(
      "##content", inner, fitted ? ImGuiChildFlags_AutoResizeY : ImGuiChildFlags_None,
      scrolls ? ImGuiWindowFlags_None : ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  // The pushed padding, borders and colours are used when the windows begin, so they are popped
  // right after, before the content is drawn.
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(4);
  g_open.push_back({fitted, m.bottom});
}

}  // namespace

ImRect free_rect() { return free_area(); }

void begin_left(const char* id, float width, ImU32 fill, Margins margins) {
  ImRect& area = free_area();
  open(id, area.Min, ImVec2(width, area.GetHeight()), fill, margins, false, false);
  // Later panels start to the right of this one.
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
  // BeginChild has made the content child current, so its ParentWindow is the panel window, and
  // that window's size is the height the fitted panel takes.
  area.Min.y += ImGui::GetCurrentWindow()->ParentWindow ? ImGui::GetCurrentWindow()->ParentWindow->Size.y : 0.0f;
}

void begin_bottom(const char* id, float height, ImU32 fill, Margins margins) {
  ImRect& area = free_area();
  // Anchored to the bottom of the free area, which then shrinks from below.
  open(id, ImVec2(area.Min.x, area.Max.y - height), ImVec2(area.GetWidth(), height), fill, margins, false, false);
  area.Max.y -= height;
}

void begin_central(const char* id, ImU32 fill, Margins margins) {
  ImRect& area = free_area();
  open(id, area.Min, area.GetSize(), fill, margins, false, true);
  // Leaves an empty free area, so panels opened after it in the same frame get zero height or
  // width.
  area.Min = area.Max;
}

void end() {
  // Requires an open panel: the stack must not be empty.
  const OpenPanel panel = g_open.back();
  g_open.pop_back();
  ImGui::EndChild();
  // Added to the panel window after the child, so the auto-resized height includes the bottom
  // margin.
  if (panel.fitted) ImGui::Dummy(ImVec2(0, panel.bottom));
  ImGui::End();
}

kit::FrameSize fill_region() {
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  // At least 1 pixel each way, so an exhausted region still gives a usable size.
  return {.width = std::max(1.0f, avail.x), .height = std::max(1.0f, avail.y)};
}

LeftToRight::LeftToRight(float spacing, float row_height)
    : spacing_(spacing),
      top_(ImGui::GetCursorScreenPos().y),
      row_height_(row_height),
      x_(ImGui::GetCursorScreenPos().x) {}

void LeftToRight::place(ImVec2 size) {
  if (!first_) x_ += spacing_;
  first_ = false;
  // Centres on the row height, floored: a row of 24 and an item of 17 give top + 3. A row height
  // of 0 puts the item half its height above top.
  ImGui::SetCursorScreenPos(ImVec2(x_, top_ + std::floor((row_height_ - size.y) * 0.5f)));
  x_ += size.x;
}

void paint_centred_text(ImDrawList* painter, const ImRect& rect, std::string_view text, const kit::TextStyle& style) {
  ImFont* f = kit::font_of(style);
  const ImVec2 measured = kit::text_size(text, style);
  // Centred by the measured text size, then rounded at the draw so the text lands on whole pixels.
  const ImVec2 pos(rect.Min.x + (rect.GetWidth() - measured.x) * 0.5f,
                   rect.Min.y + (rect.GetHeight() - measured.y) * 0.5f);
  // Draws with the style's font at its own size straight onto the draw list, so no item is added
  // and the cursor does not move.
  painter->AddText(f, f->FontSize, ImVec2(IM_ROUND(pos.x), IM_ROUND(pos.y)), style.colour, text.data(),
                   text.data() + text.size());
}

}  // namespace ostrel::gui::ui::panels
