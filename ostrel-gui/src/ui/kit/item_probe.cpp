/*
 * Installs itself as the toolkit's test-engine pointer and receives the per-item hooks. Items are
 * gathered for the current frame, the current list becomes last_ at end of frame, and the find
 * functions search last_, so queries see the last completed frame. Only one probe can be attached
 * to a context at a time, and its destructor detaches the hooks and the pointer.
 */
#include "ui/kit/item_probe.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace ostrel::gui::ui {
namespace {

// Counts every hook call, including those made when no probe is installed.
std::atomic<uint64_t> g_hook_calls{0};

ItemProbe* probe_of(ImGuiContext* context) {
  ++g_hook_calls;
  return context != nullptr ? static_cast<ItemProbe*>(context->TestEngine) : nullptr;
}

// The text before "##". When there is no "##", npos keeps the whole label.
std::string visible_part(std::string_view label) {
  const size_t hashes = label.find("##");
  return std::string(label.substr(0, hashes));
}

// Matches the full label, its visible part, or "window/label" with the item's window name as the
// prefix. Items without a label never match.
bool matches(const ProbedItem& item, std::string_view label) {
  if (item.label.empty()) return false;
  if (item.label == label || item.visible == label) return true;
  if (label.size() > item.window.size() + 1 && label.starts_with(item.window) && label[item.window.size()] == '/') {
    const std::string_view rest = label.substr(item.window.size() + 1);
    return item.label == rest || item.visible == rest;
  }
  return false;
}

}  // namespace

bool ProbedItem::checkable() const { return (status & ImGuiItemStatusFlags_Checkable) != 0; }
bool ProbedItem::checked() const { return (status & ImGuiItemStatusFlags_Checked) != 0; }
bool ProbedItem::inputable() const { return (status & ImGuiItemStatusFlags_Inputable) != 0; }
bool ProbedItem::openable() const { return (status & ImGuiItemStatusFlags_Openable) != 0; }
bool ProbedItem::opened() const { return (status & ImGuiItemStatusFlags_Opened) != 0; }

// The assertion ensures that only one probe is attached to the context.
ItemProbe::ItemProbe(ImGuiContext* context) : context_(context) {
  IM_ASSERT(context_ != nullptr && context_->TestEngine == nullptr);
  context_->TestEngine = this;
  context_->TestEngineHookItems = true;
  ImGuiContextHook hook;
  hook.UserData = this;
  hook.Type = ImGuiContextHookType_NewFramePre;
  hook.Callback = &ItemProbe::on_new_frame;
  new_frame_hook_ = ImGui::AddContextHook(context_, &hook);
  hook.Type = ImGuiContextHookType_EndFramePost;
  hook.Callback = &ItemProbe::on_end_frame;
  end_frame_hook_ = ImGui::AddContextHook(context_, &hook);
}

ItemProbe::~ItemProbe() {
  ImGui::RemoveContextHook(context_, new_frame_hook_);
  ImGui::RemoveContextHook(context_, end_frame_hook_);
  context_->TestEngineHookItems = false;
  context_->TestEngine = nullptr;
}

void ItemProbe::on_new_frame(ImGuiContext*, ImGuiContextHook* hook) {
  auto* self = static_cast<ItemProbe*>(hook->UserData);
  self->current_.clear();
  self->current_log_.clear();
}

// After the swap, last_ holds this frame's items, and the old list is cleared for reuse as
// current_.
void ItemProbe::on_end_frame(ImGuiContext*, ImGuiContextHook* hook) {
  auto* self = static_cast<ItemProbe*>(hook->UserData);
  self->last_.swap(self->current_);
  self->last_log_.swap(self->current_log_);
  self->current_.clear();
  self->current_log_.clear();
}

// Returns the entry already recorded for this id in the current frame, or null if there is none.
ProbedItem* ItemProbe::current_item(ImGuiID id) {
  // The info of an item follows its ItemAdd closely: search from the end.
  for (auto it = current_.rbegin(); it != current_.rend(); ++it)
    if (it->id == id) return &*it;
  return nullptr;
}

void ItemProbe::item_added(ImGuiID id, const ImRect& bb, const ImGuiLastItemData* data) {
  const ImGuiContext& g = *context_;
  ProbedItem* item = current_item(id);
  if (item == nullptr) {
    item = &current_.emplace_back();
    item->id = id;
  }
  // Uses the rectangle and flags from the item data when the toolkit supplies them, and the
  // bounding box and current item flags otherwise.
  const ImRect rect = data != nullptr ? data->Rect : bb;
  item->min = rect.Min;
  item->max = rect.Max;
  item->item_flags = data != nullptr ? data->InFlags : g.CurrentItemFlags;
  // Status is ORed so that bits recorded earlier for this id in the frame are kept.
  item->status |= data != nullptr ? data->StatusFlags : 0;
  item->disabled = ((g.CurrentItemFlags | item->item_flags) & ImGuiItemFlags_Disabled) != 0;
  if (const ImGuiWindow* window = g.CurrentWindow) {
    item->window = window->Name;
    item->window_id = window->ID;
  }
}

void ItemProbe::item_info(ImGuiID id, const char* label, int flags) {
  ProbedItem* item = current_item(id);
  if (item == nullptr) {
    item = &current_.emplace_back();
    item->id = id;
    // Info can arrive without an ItemAdd for this id. The rectangle is then taken from the last
    // item, but only when that item has the same id.
    if (context_->LastItemData.ID == id) {
      item->min = context_->LastItemData.Rect.Min;
      item->max = context_->LastItemData.Rect.Max;
    }
    if (const ImGuiWindow* window = context_->CurrentWindow) {
      item->window = window->Name;
      item->window_id = window->ID;
    }
    item->disabled = (context_->CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
  }
  if (label != nullptr) {
    item->label = label;
    item->visible = visible_part(label);
  }
  // Unlike item_added, this replaces the status. This is why describe_last_item passes the last
  // item's own status flags along with any extra ones.
  item->status = flags;
}

void ItemProbe::logged(std::string line) { current_log_.push_back(std::move(line)); }

// Searches the frame in progress first, then the last completed one. Only labelled entries are
// returned.
const char* ItemProbe::debug_label(ImGuiID id) const {
  for (const auto* items : {&current_, &last_})
    for (const ProbedItem& item : *items)
      if (item.id == id && !item.label.empty()) return item.label.c_str();
  return nullptr;
}

const ProbedItem* ItemProbe::find(std::string_view label) const {
  for (const ProbedItem& item : last_)
    if (matches(item, label)) return &item;
  return nullptr;
}

const ProbedItem* ItemProbe::find(ImGuiID id) const {
  for (const ProbedItem& item : last_)
    if (item.id == id) return &item;
  return nullptr;
}

std::vector<const ProbedItem*> ItemProbe::find_all(std::string_view label) const {
  std::vector<const ProbedItem*> out;
  for (const ProbedItem& item : last_)
    if (matches(item, label)) out.push_back(&item);
  return out;
}

uint64_t ItemProbe::hook_calls() { return g_hook_calls.load(); }

// The toolkit's info macro does nothing unless the item hooks are enabled.
void describe_last_item(const char* label, int extra_status) {
  ImGuiContext& g = *GImGui;
  IMGUI_TEST_ENGINE_ITEM_INFO(g.LastItemData.ID, label, g.LastItemData.StatusFlags | extra_status);
}

}  // namespace ostrel::gui::ui

// The toolkit's hooks, defined once for the program.
void ImGuiTestEngineHook_ItemAdd(ImGuiContext* ctx, ImGuiID id, const ImRect& bb, const ImGuiLastItemData* item_data) {
  if (auto* probe = ostrel::gui::ui::probe_of(ctx)) probe->item_added(id, bb, item_data);
}

void ImGuiTestEngineHook_ItemInfo(ImGuiContext* ctx, ImGuiID id, const char* label, ImGuiItemStatusFlags flags) {
  if (auto* probe = ostrel::gui::ui::probe_of(ctx)) probe->item_info(id, label, flags);
}

// Messages longer than the 1023-character buffer are cut off.
void ImGuiTestEngineHook_Log(ImGuiContext* ctx, const char* fmt, ...) {
  auto* probe = ostrel::gui::ui::probe_of(ctx);
  if (probe == nullptr) return;
  char buffer[1024];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  probe->logged(buffer);
}

// Looks up the probe directly rather than through probe_of, so this lookup is not counted in
// hook_calls.
const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext* ctx, ImGuiID id) {
  auto* probe = ctx != nullptr ? static_cast<ostrel::gui::ui::ItemProbe*>(ctx->TestEngine) : nullptr;
  return probe != nullptr ? probe->debug_label(id) : nullptr;
}
