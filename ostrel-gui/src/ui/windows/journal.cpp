// The journal window: the run's lines coloured by kind, following new lines at the bottom.
#include <imgui.h>

#include "app/ostrel_app.h"
#include "core/fs_path.h"
#include "os/shell.h"
#include "ui/kit/layout.h"
#include "ui/kit/palette.h"
#include "ui/kit/spacing.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"
#include "ui/kit/wrapped_lines.h"
#include "ui/rules/dialog_sizes.h"
#include "ui/rules/info_texts.h"
#include "ui/rules/journal_tone.h"
#include "ui/windows/dialog_parts.h"
#include "ui/windows/dialog_windows.h"

namespace ostrel::gui::ui::windows {

namespace {

// Failure, Success and Heading get their own colours; Plain, and any other tone, falls through to
// the body colour.
ImU32 tone_colour(rules::JournalTone tone) {
  switch (tone) {
    case rules::JournalTone::Failure:
      return palette::kError;
    case rules::JournalTone::Success:
      return palette::kAccent;
    case rules::JournalTone::Heading:
      return palette::kDark;
    case rules::JournalTone::Plain:
      break;
  }
  return palette::kBody;
}

// Every line is drawn in 12-pixel monospace, coloured by the tone that rules::journal_tone reads
// from the line itself.
void journal_lines(const std::vector<std::string>& journal) {
  kit::wrapped_lines(journal, {12, 0, FontFace::Monospace},
                     [](std::string_view line) { return tone_colour(rules::journal_tone(line)); });
  // At the end already: keep following the new lines.
  if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
}

}  // namespace

// A header with a count subtitle, then the scrolling panel, then a button row; 150 is what
// rules::inner_panel_height reserves for the rest.
void journal_window(app::OstrelApp& app, bool& close_requested, float height) {
  header("Журнал", rules::journal_subtitle(app.journal.size()), close_requested);

  begin_inner_panel("journal_panel", {14, 12}, rules::inner_panel_height(height, 150));
  // Size (0, 0) fills the panel, so this child scrolls the lines, not the window.
  ImGui::BeginChild("journal_scroll", ImVec2(0, 0));
  if (app.journal.empty()) {
    widgets::gap(40);
    kit::centred_wrapped_text("Журнал пуст — запустите рассылку.", {13, palette::kMuted});
  } else {
    journal_lines(app.journal);
  }
  ImGui::EndChild();
  end_inner_panel();

  widgets::space(14);
  const ImVec2 row = ImGui::GetCursorPos();
  kit::RightToLeft right(0, kButtonHeight);
  // Opens the Logs folder under data_dir with the system shell; a failure to open is ignored.
  if (widgets::secondary_button("Папка логов"))
    (void)app.services().shell->open(core::path_to_utf8(app.data_dir / "Logs"));
  // Clear is offered only when there are lines; right.place reserves its measured size at the
  // right end before it is drawn.
  if (!app.journal.empty()) {
    const kit::TextStyle clear_style{12, palette::kMuted};
    right.place(ImVec2(text_button_width("Очистить", clear_style), kit::text_size("Очистить", clear_style).y));
    // The lines were already drawn this frame, so the empty state shows from the next one.
    if (text_button("Очистить", clear_style)) app.journal.clear();
  }
  end_row(row, kButtonHeight);
}

}  // namespace ostrel::gui::ui::windows
