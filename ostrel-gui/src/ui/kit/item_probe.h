// The item probe: the toolkit's item hooks (built with IMGUI_ENABLE_TEST_ENGINE) record every
// item of a frame, so tests find widgets by label and read their rectangles and states. Off
// unless a probe is attached to the context: the toolkit calls the hooks only while
// g.TestEngineHookItems is set, which only ItemProbe does.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ImGuiContext;
struct ImGuiContextHook;
struct ImGuiLastItemData;
struct ImRect;

namespace ostrel::gui::ui {

// One item as the toolkit submitted it.
struct ProbedItem {
  ImGuiID id = 0;
  std::string label;      // as passed, "##" part included; empty when none was given
  std::string visible;    // the drawn part of the label (before "##")
  ImVec2 min, max;        // the item's rectangle in screen pixels
  int status = 0;         // ImGuiItemStatusFlags of the item (checkable, checked, inputable, ...)
  int item_flags = 0;     // ImGuiItemFlags in effect when the item was added
  bool disabled = false;  // inside BeginDisabled() or flagged disabled
  std::string window;     // name of the window the item belongs to
  ImGuiID window_id = 0;

  ImVec2 centre() const { return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f); }
  bool checkable() const;
  bool checked() const;
  bool inputable() const;
  bool openable() const;
  bool opened() const;
};

// Records the items of one context while it lives (one probe per context).
class ItemProbe {
 public:
  explicit ItemProbe(ImGuiContext* context);
  ~ItemProbe();
  ItemProbe(const ItemProbe&) = delete;
  ItemProbe& operator=(const ItemProbe&) = delete;

  // The items of the last completed frame, in submission order.
  const std::vector<ProbedItem>& items() const { return last_; }
  // The first item of the last frame whose full label, visible label or window-qualified
  // label ("window/label") is the text; nullptr when none.
  const ProbedItem* find(std::string_view label) const;
  const ProbedItem* find(ImGuiID id) const;
  // Every item of the last frame matching the text as find() does.
  std::vector<const ProbedItem*> find_all(std::string_view label) const;

  // Lines the toolkit and the widgets logged through the hook during the last frame.
  const std::vector<std::string>& log() const { return last_log_; }

  // How many hook calls the probe has seen (all contexts, since the program started).
  static uint64_t hook_calls();

  // --- Called by the hooks ---
  void item_added(ImGuiID id, const ImRect& bb, const ImGuiLastItemData* data);
  void item_info(ImGuiID id, const char* label, int flags);
  void logged(std::string line);
  const char* debug_label(ImGuiID id) const;

 private:
  static void on_new_frame(ImGuiContext* context, ImGuiContextHook* hook);
  static void on_end_frame(ImGuiContext* context, ImGuiContextHook* hook);
  ProbedItem* current_item(ImGuiID id);

  ImGuiContext* context_;
  ImGuiID new_frame_hook_ = 0, end_frame_hook_ = 0;
  std::vector<ProbedItem> current_, last_;
  std::vector<std::string> current_log_, last_log_;
};

// Gives the last submitted item a label and status for the probe: for widgets drawn by hand
// (an invisible button with painted content) whose drawn text differs from their id. Free
// when no probe is on.
void describe_last_item(const char* label, int extra_status = 0);

}  // namespace ostrel::gui::ui
