// The history window: one card per finished messenger or Avito run, newest first.
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include <fmt/format.h>

#include "app/ostrel_app.h"
#include "app_files/history.h"
#include "ui/kit/frame.h"
#include "ui/kit/layout.h"
#include "ui/kit/palette.h"
#include "ui/kit/spacing.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"
#include "ui/rules/dialog_sizes.h"
#include "ui/rules/file_snapshot.h"
#include "ui/rules/info_texts.h"
#include "ui/windows/dialog_parts.h"
#include "ui/windows/dialog_windows.h"

namespace ostrel::gui::ui::windows {

namespace {

// The window's own memory of the entry whose "Отчёт" was pressed last (the toolkit's state of
// the window, gone with it): the note of a report not found stands under that entry alone.
ImGuiID asked_key() { return ImHashStr("##report_asked"); }

// An entry told apart from the others by everything it shows (it keeps its key when a run that
// ends meanwhile comes in above it).
ImGuiID entry_key(const app_files::HistoryEntry& entry) {
  const std::string text =
      fmt::format("{}\x1f{}\x1f{}\x1f{}\x1f{}\x1f{}\x1f{}\x1f{}\x1f{}", entry.date, entry.messenger, entry.report_path,
                  entry.total, entry.sent, entry.failed, entry.unconfirmed, entry.not_reached, entry.skipped);
  return ImHashStr(text.data(), text.size());
}

void history_card(app::OstrelApp& app, const app_files::HistoryEntry& entry, size_t index, ImGuiStorage& memory) {
  static constexpr kit::FrameStyle kCard{palette::kCard, 1.0f, palette::kDivider, 10.0f, {12, 12, 9, 9}};
  const kit::TextStyle date_style{11.5f, palette::kStrongText, FontFace::Monospace};
  const kit::TextStyle messenger_style{12, palette::kAccent, FontFace::Strong};
  const kit::TextStyle counts_style{12, palette::kBody};
  const std::string counts = rules::history_counts(entry.sent, entry.total, entry.failed);

  ImGui::PushID(static_cast<int>(index));
  kit::Frame card(kCard, {.width = kit::kFullWidth});
  const ImVec2 row = ImGui::GetCursorPos();
  kit::RightToLeft right(ImGui::GetStyle().ItemSpacing.x, kButtonHeight);
  place_in_row(row.x, row.y, kButtonHeight, kit::text_size(entry.date, date_style).y);
  kit::label(entry.date, date_style);
  place_in_row(row.x + kit::text_size(entry.date, date_style).x + 8, row.y, kButtonHeight,
               kit::text_size(entry.messenger, messenger_style).y);
  kit::label(entry.messenger, messenger_style);
  right.place(widgets::button_size("Отчёт", widgets::preset(widgets::Preset::Secondary)));
  const ImGuiID key = entry_key(entry);
  if (widgets::secondary_button("Отчёт")) {
    app.open_history_report(entry.report_path);
    memory.SetInt(asked_key(), static_cast<int>(key));
  }
  right.place(kit::text_size(counts, counts_style));
  kit::label(counts, counts_style);
  end_row(row, kButtonHeight);
  // The run's figures that are no errors, under the row.
  if (const std::string others = rules::history_other_counts(entry.unconfirmed, entry.not_reached, entry.skipped);
      !others.empty()) {
    widgets::gap(2);
    kit::wrapped_label(others, {11.5f, palette::kCaptions});
  }
  // A report asked for and not found is told under its own entry.
  if (app.history_report_gone == entry.report_path && static_cast<ImGuiID>(memory.GetInt(asked_key())) == key) {
    widgets::gap(4);
    kit::wrapped_label(app_files::history_report_missing(entry), {12, palette::kError});
  }
  card.end();
  ImGui::PopID();
}

}  // namespace

void history_window(app::OstrelApp& app, bool& close_requested, float height) {
  // Read anew whenever history.json changed, so a run that ends meanwhile shows at once.
  static rules::FileSnapshot<std::vector<app_files::HistoryEntry>> snapshot;
  const std::vector<app_files::HistoryEntry>& entries =
      snapshot.get(app_files::history_path(app.data_dir), [&] { return app.load_history(); });

  // Each opening starts with no entry asked about.
  ImGuiStorage& memory = *ImGui::GetStateStorage();
  if (ImGui::IsWindowAppearing()) {
    memory.SetInt(asked_key(), 0);
    app.history_report_gone.reset();
  }
  title_row("История рассылок", close_requested);
  widgets::gap(14);
  begin_inner_panel("history_panel", {6, 6}, rules::inner_panel_height(height, 90));
  ImGui::BeginChild("history_scroll", ImVec2(0, 0));
  if (entries.empty()) {
    widgets::gap(40);
    kit::centred_wrapped_text("Пока нет завершённых рассылок.", {13, palette::kMuted});
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    history_card(app, entries[i], i, memory);
    widgets::space(6);
  }
  ImGui::EndChild();
  end_inner_panel();
}

}  // namespace ostrel::gui::ui::windows
