// The error details window: the whole last error.
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "app/ostrel_app.h"
#include "core/fs_path.h"
#include "os/shell.h"
#include "ui/kit/hard_wrap.h"
#include "ui/kit/layout.h"
#include "ui/kit/palette.h"
#include "ui/kit/spacing.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"
#include "ui/rules/dialog_sizes.h"
#include "ui/windows/dialog_parts.h"
#include "ui/windows/dialog_windows.h"

namespace ostrel::gui::ui::windows {

namespace {

// The field just copied its selection with the wrapping's line feeds: the clipboard gets the
// error's own text for it instead.
void copy_as_written(const std::string& error, const widgets::HardWrapped& wrapped) {
  // Called right after the field, so the last item's ID is the field's own. The edit state is null
  // unless that field holds the toolkit's text-edit state.
  const ImGuiID id = ImGui::GetItemID();
  ImGuiInputTextState* state = ImGui::GetInputTextState(id);
  // When there is no state or no selection, nothing is written here, and the toolkit's own
  // handling of the keys stands.
  if (state == nullptr || !state->HasSelection()) return;
  // Both copy chords are checked with the field as their owner. Shortcut is true only on the frame
  // the chord is pressed, so the clipboard is written once per press.
  if (!ImGui::Shortcut(ImGuiMod_Shortcut | ImGuiKey_C, id) && !ImGui::Shortcut(ImGuiMod_Ctrl | ImGuiKey_Insert, id))
    return;
  // A selection dragged backwards has its start after its end. For example, a drag from 10 back to
  // 4 still gives a=4 and b=10.
  const int a = std::min(state->GetSelectionStart(), state->GetSelectionEnd());
  const int b = std::max(state->GetSelectionStart(), state->GetSelectionEnd());
  const ImWchar* text = state->TextW.Data;
  // TextW holds wide characters, but the wrapping works in UTF-8 bytes. Counting the bytes of the
  // first a characters gives the offset into wrapped.text; three Cyrillic letters count as 6
  // bytes.
  const auto begin = static_cast<size_t>(ImTextCountUtf8BytesFromStr(text, text + a));
  const auto end = static_cast<size_t>(ImTextCountUtf8BytesFromStr(text, text + b));
  // original() maps the byte range of the wrapped text back onto the error, so the inserted line
  // feeds are left out.
  ImGui::SetClipboardText(wrapped.original(error, begin, end).c_str());
}

}  // namespace

// Draws only the content; show() puts the dialog frame around it. close_requested is set by the
// cross or the closing button, and height is the window height that the panel height is derived
// from.
void error_details_window(app::OstrelApp& app, const std::string& error, bool& close_requested, float height) {
  title_row("Детали ошибки", close_requested, "⚠");
  widgets::gap(14);
  begin_inner_panel("error_panel", {14, 12}, rules::inner_panel_height(height, 150));
  // A read-only field that looks like a wrapped label, so the text can be selected and copied.
  ImFont* mono = font(FontFace::Monospace, 12);
  // Two style vars, two colours and one font are pushed here. The pops after the field must match
  // these counts.
  ImGui::PushFont(mono);
  ImGui::PushStyleColor(ImGuiCol_Text, palette::kStrongText);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
  const ImVec2 area = ImGui::GetContentRegionAvail();
  // The wrap width is narrowed by the scrollbar width, so the lines still fit when the field shows
  // a scrollbar.
  const widgets::HardWrapped wrapped = widgets::hard_wrap(error, mono, area.x - ImGui::GetStyle().ScrollbarSize);
  // The field needs a mutable string even though it is read-only. A fresh copy is made each frame,
  // so nothing typed could persist.
  std::string shown = wrapped.text;
  ImGui::InputTextMultiline("##error_text", &shown, area, ImGuiInputTextFlags_ReadOnly);
  // Must follow the field directly, because it reads the last item's ID.
  copy_as_written(error, wrapped);
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(2);
  ImGui::PopFont();
  end_inner_panel();

  widgets::gap(14);
  const ImVec2 row = ImGui::GetCursorPos();
  // Only the closing button is placed from the right. The log button is drawn at the row's start.
  kit::RightToLeft right(0, kButtonHeight);
  if (widgets::secondary_button("Лог драйвера"))
    (void)app.services().shell->open(core::path_to_utf8(app.data_dir / "Logs" / "webdriver_driver.log"));
  closing_button(right, "Понятно", widgets::Preset::Accent, close_requested);
  // Moves the cursor below a row of kButtonHeight, whatever heights the buttons took.
  end_row(row, kButtonHeight);
}

}  // namespace ostrel::gui::ui::windows
