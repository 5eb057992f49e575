// The history window: one card per finished messenger or Avito run, newest first.
#include <imgui.h>

#include <string>

#include "app/ostrel_app.h"
#include "app_files/history.h"
#include "os/shell.h"
#include "ui/kit/label.h"
#include "ui/kit/palette.h"
#include "ui/kit/spacing.h"
#include "ui/rules/dialog_sizes.h"
#include "ui/rules/file_snapshot.h"
#include "ui/rules/info_texts.h"
#include "ui/windows/kit_stand_in.h"
#include "ui/windows/windows.h"

namespace ostrel::gui::ui::windows {

namespace {

void history_card(OstrelApp& app, const HistoryEntry& entry, size_t index) {
  ImGui::PushID(static_cast<int>(index));
  ImGui::PushStyleColor(ImGuiCol_ChildBg, palette::kCard);
  ImGui::PushStyleColor(ImGuiCol_Border, palette::kDivider);
  ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 10.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12, 9));
  ImGui::BeginChild("card", ImVec2(0, 0),
                    ImGuiChildFlags_Border | ImGuiChildFlags_AutoResizeY | ImGuiChildFlags_AlwaysUseWindowPadding,
                    ImGuiWindowFlags_NoScrollbar);
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);

  const widgets::TextStyle date_style = widgets::mono(11.5f, palette::kStrongText);
  const widgets::TextStyle messenger_style = widgets::strong(12, palette::kAccent);
  const widgets::TextStyle counts_style{12, palette::kBody};
  const std::string counts = rules::history_counts(entry.sent, entry.total, entry.failed);
  const float left = ImGui::GetCursorPosX();
  const float right = right_edge();
  const float top = ImGui::GetCursorPosY();
  const float row_h = kButtonHeight;
  const float button_w = widgets::button_width("Отчёт");
  const float spacing = ImGui::GetStyle().ItemSpacing.x;

  place_in_row(left, top, row_h, widgets::text_size(entry.date, date_style).y);
  widgets::label(entry.date, date_style);
  place_in_row(left + widgets::text_size(entry.date, date_style).x + 8, top, row_h,
               widgets::text_size(entry.messenger, messenger_style).y);
  widgets::label(entry.messenger, messenger_style);
  const ImVec2 counts_size = widgets::text_size(counts, counts_style);
  place_in_row(right - button_w - spacing - counts_size.x, top, row_h, counts_size.y);
  widgets::label(counts, counts_style);
  ImGui::SetCursorPos(ImVec2(right - button_w, top));
  if (widgets::secondary_button("Отчёт")) (void)app.services().shell->open(entry.report_path);

  ImGui::EndChild();
  ImGui::PopID();
}

}  // namespace

void history_window(OstrelApp& app, bool& close_requested, float height) {
  // Read anew whenever history.json changed, so a run that ends meanwhile shows at once.
  static rules::FileSnapshot<std::vector<HistoryEntry>> snapshot;
  const std::vector<HistoryEntry>& entries =
      snapshot.get(history_path(app.data_dir), [&] { return app.load_history(); });

  title_row("История рассылок", close_requested);
  widgets::gap(14);
  begin_inner_panel("history_panel", {6, 6}, rules::inner_panel_height(height, 90));
  ImGui::BeginChild("history_scroll", ImVec2(0, 0));
  if (entries.empty()) {
    widgets::gap(40);
    centred_note("Пока нет завершённых рассылок.", {13, palette::kMuted});
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    history_card(app, entries[i], i);
    widgets::gap(6);
  }
  ImGui::EndChild();
  end_inner_panel();
}

}  // namespace ostrel::gui::ui::windows
