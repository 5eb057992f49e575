// The reports window: the last run's report and the two result folders.
#include <imgui.h>
#include <imgui_internal.h>

#include "app/ostrel_app.h"
#include "core/fs_path.h"
#include "core/paths.h"
#include "core/utf8.h"
#include "os/shell.h"
#include "ui/kit/frame.h"
#include "ui/kit/layout.h"
#include "ui/kit/palette.h"
#include "ui/kit/spacing.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"
#include "ui/windows/dialog_parts.h"
#include "ui/windows/dialog_windows.h"

namespace ostrel::gui::ui::windows {

namespace {

// The last component of the path; empty when it is not valid UTF-8.
std::string report_file_name(const std::filesystem::path& path) {
  std::string name = core::path_to_utf8(path.filename());
  return core::is_valid_utf8(name) ? name : std::string();
}

// The shell's result is ignored, so a file or folder that fails to open gives no message.
void open_target(app::OstrelApp& app, const std::filesystem::path& target) {
  (void)app.services().shell->open(core::path_to_utf8(target));
}

}  // namespace

void reports_window(app::OstrelApp& app, bool& close_requested) {
  header("Отчёты", std::nullopt, close_requested);

  kit::Frame panel(kInnerPanel, {.width = kit::kFullWidth});
  // Nothing to show when no report was recorded or the recorded path is empty.
  if (!app.last_report_path || app.last_report_path->empty()) {
    kit::wrapped_label("После рассылки здесь появится путь к отчёту.", {12.5f, palette::kCaptions});
  } else {
    const kit::TextStyle caption{12.5f, palette::kBody};
    const ImVec2 row = ImGui::GetCursorPos();
    kit::RightToLeft right(0, kButtonHeight);
    place_in_row(row.x, row.y, kButtonHeight, kit::text_size("Последний отчёт", caption).y);
    kit::label("Последний отчёт", caption);
    // The Open button's size is reserved at the row's right end before it is drawn.
    right.place(widgets::button_size("Открыть", widgets::preset(widgets::Preset::Accent)));
    if (widgets::accent_button("Открыть")) open_target(app, *app.last_report_path);
    end_row(row, kButtonHeight);
    widgets::gap(8);
    // Only the file name is shown, in monospace; a name that is not valid UTF-8 shows an empty
    // label.
    kit::label(report_file_name(*app.last_report_path),
               kit::TextStyle{11.5f, palette::kStrongText, FontFace::Monospace});
  }
  panel.end();

  widgets::gap(14);
  kit::label("ПАПКИ", kit::TextStyle{10.5f, palette::kCaptions, FontFace::Strong});
  widgets::gap(8);
  // Horizontal spacing 8 sets the gap between the two folder buttons on one line; the vertical
  // spacing stays as styled.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, ImGui::GetStyle().ItemSpacing.y));
  if (widgets::secondary_button("Reports (успешные)"))
    open_target(app, app.data_dir / core::path_from_utf8(core::kReportsDir));
  ImGui::SameLine();
  if (widgets::secondary_button("Reject (отказы)"))
    open_target(app, app.data_dir / core::path_from_utf8(core::kRejectDir));
  ImGui::PopStyleVar();
}

}  // namespace ostrel::gui::ui::windows
