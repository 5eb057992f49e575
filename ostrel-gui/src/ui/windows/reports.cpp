// The reports window: the last run's report and the two result folders.
#include <imgui.h>

#include "app/ostrel_app.h"
#include "core/fs_path.h"
#include "core/utf8.h"
#include "os/shell.h"
#include "ui/kit/label.h"
#include "ui/kit/palette.h"
#include "ui/kit/spacing.h"
#include "ui/windows/kit_stand_in.h"
#include "ui/windows/windows.h"

namespace ostrel::gui::ui::windows {

namespace {

// The last component of the path; empty when it is not valid UTF-8.
std::string report_file_name(const std::filesystem::path& path) {
  std::string name = core::path_to_utf8(path.filename());
  return core::is_valid_utf8(name) ? name : std::string();
}

void open_target(OstrelApp& app, const std::filesystem::path& target) {
  (void)app.services().shell->open(core::path_to_utf8(target));
}

}  // namespace

void reports_window(OstrelApp& app, bool& close_requested) {
  header("Отчёты", std::nullopt, close_requested);

  begin_inner_panel("reports_panel", {14, 14}, 0);
  if (!app.last_report_path || app.last_report_path->empty()) {
    widgets::wrapped_label("После рассылки здесь появится путь к отчёту.", {12.5f, palette::kCaptions});
  } else {
    const widgets::TextStyle caption{12.5f, palette::kBody};
    const float left = ImGui::GetCursorPosX();
    const float top = ImGui::GetCursorPosY();
    const float button_w = widgets::button_width("Открыть");
    const float right = right_edge();
    place_in_row(left, top, kButtonHeight, widgets::text_size("Последний отчёт", caption).y);
    widgets::label("Последний отчёт", caption);
    ImGui::SetCursorPos(ImVec2(right - button_w, top));
    if (widgets::accent_button("Открыть")) open_target(app, *app.last_report_path);
    widgets::gap(8);
    widgets::label(report_file_name(*app.last_report_path), widgets::mono(11.5f, palette::kStrongText));
  }
  end_inner_panel();

  widgets::gap(14);
  widgets::label("ПАПКИ", widgets::strong(10.5f, palette::kCaptions));
  widgets::gap(8);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, ImGui::GetStyle().ItemSpacing.y));
  if (widgets::secondary_button("Reports (успешные)")) open_target(app, app.data_dir / "Reports");
  ImGui::SameLine();
  if (widgets::secondary_button("Reject (отказы)")) open_target(app, app.data_dir / "Reject");
  ImGui::PopStyleVar();
}

}  // namespace ostrel::gui::ui::windows
