// The risk warnings before a messenger broadcast and before an Avito run, and their icon.
#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/frame.h"
#include "ui/kit/layout.h"
#include "ui/kit/paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/panels.h"
#include "ui/kit/spacing.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"
#include "ui/windows/dialog_parts.h"
#include "ui/windows/dialog_windows.h"

namespace ostrel::gui::ui::windows {

namespace {

// Side of the triangle's square, used for the header mark and by warning_triangle.
constexpr float kTriangleSide = 30;
// The "!" uses the card colour so it reads against the red triangle.
constexpr kit::TextStyle kMark{13.8f, palette::kCard};
constexpr kit::TextStyle kBodyText{13, palette::kStrongText};
constexpr kit::TextStyle kWarningText{13, palette::kError, FontFace::Strong};
constexpr kit::TextStyle kBoxLabel{12.5f, palette::kBody};
constexpr kit::FrameStyle kWarningPanel{
    palette::kErrorBackground, 1.0f, palette::kErrorBorder, 10.0f, {14, 14, 11, 11}};
constexpr const char* kDontShow = "Больше не показывать";
constexpr const char* kRunInProgressNote = "Идёт рассылка: подтвердить можно, когда она закончится.";

// The top of both warnings: the icon, the title and the cross, then the red panel.
void warning_top(std::string_view title, std::string_view warning, bool& close_requested) {
  // A header row with no subtitle and a triangle mark of side kTriangleSide.
  header_row(title, std::nullopt, close_requested, {HeaderMark::Kind::WarningTriangle, kTriangleSide, 6});
  widgets::gap(14);
  // The warning sits in a full-width red panel, closed by end() before anything else is drawn.
  kit::Frame panel(kWarningPanel, {.width = kit::kFullWidth});
  kit::wrapped_label(warning, kWarningText);
  panel.end();
}

void warning_divider() { divider(16, 6, 12); }

// The confirm button: the accent preset, faded and unresponsive while a run is in progress.
bool confirm_button(std::string_view label, widgets::ButtonStyle style, bool run_in_progress) {
  // style is a copy, so fading its fill leaves the caller's style as it was; the fill is mixed
  // toward the card colour by 0.45.
  if (run_in_progress) style.fill = kit::mix_colours(style.fill, palette::kCard, 0.45f);
  // While disabled the button is drawn but its click is not reported, so confirmed cannot be set
  // during a run.
  ImGui::BeginDisabled(run_in_progress);
  const bool clicked = widgets::button(label, style).clicked;
  ImGui::EndDisabled();
  return clicked;
}

// Under the faded confirm button: why it does not answer.
void run_in_progress_note(bool run_in_progress) {
  if (!run_in_progress) return;
  widgets::gap(8);
  kit::centred_wrapped_text(kRunInProgressNote, {11.5f, palette::kCaptions});
}

}  // namespace

void warning_triangle() {
  const ImVec2 min = ImGui::GetCursorScreenPos();
  // The Dummy reserves the square in the layout; the triangle is then painted over it with the
  // draw list.
  ImGui::Dummy(ImVec2(kTriangleSide, kTriangleSide));
  const ImVec2 max(min.x + kTriangleSide, min.y + kTriangleSide);
  const ImVec2 centre((min.x + max.x) / 2, (min.y + max.y) / 2);
  // Apex 1.8 px below the top, base 3 px above the bottom and 1.5 px in from each side keep the
  // shape inside the square.
  const ImVec2 apex(centre.x, min.y + 1.8f);
  const ImVec2 right(max.x - 1.5f, max.y - 3);
  const ImVec2 left(min.x + 1.5f, max.y - 3);
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->AddTriangleFilled(apex, right, left, palette::kError);
  // A 1-pixel outline in the same red over the fill.
  painter->AddTriangle(apex, right, left, palette::kError, 1.0f);
  const ImVec2 mark(centre.x, centre.y + 2.1f);
  // A zero-size rect centres the "!" on a point 2.1 px below the box centre, in the triangle's
  // wider lower part.
  panels::paint_centred_text(painter, ImRect(mark, mark), "!", kMark);
}

// Results come back through the flags; this function only ever sets them to true, never back to
// false.
void ban_warning(bool& close_requested, bool& recommendations_pressed, bool& dont_show, bool& confirmed,
                 bool run_in_progress) {
  warning_top("Внимание: рассылка на ваш риск",
              "Мы не несём ответственности, если ваш аккаунт или номер заблокируют. Вся ответственность за рассылку "
              "— на вас.",
              close_requested);
  widgets::gap(12);
  kit::wrapped_label(
      "Аккаунт может быть заблокирован по многим причинам: большой объём сообщений, одинаковый текст, жалобы "
      "получателей, новый или непрогретый номер, отправка незнакомым людям и другое.",
      kBodyText);
  widgets::gap(8);
  kit::wrapped_label("Чтобы снизить риск, ознакомьтесь с рекомендациями: кому, как и когда рассылать безопасно.",
                     kBodyText);
  widgets::gap(6);
  if (link("Рекомендации по рассылке в мессенджеры")) recommendations_pressed = true;
  warning_divider();
  check_box(kDontShow, dont_show, kBoxLabel);
  widgets::gap(10);
  widgets::ButtonStyle confirm = widgets::preset(widgets::Preset::Accent);
  // A full-width confirm button, 42 px tall.
  confirm.exact_size = ImVec2(ImGui::GetContentRegionAvail().x, 42);
  if (confirm_button("Я ознакомился и готов нести ответственность", confirm, run_in_progress)) confirmed = true;
  run_in_progress_note(run_in_progress);
}

// The same top as the ban warning but no recommendations link; Cancel and the confirm button share
// one row.
void avito_warning(bool& close_requested, bool& dont_show, bool& confirmed, bool run_in_progress) {
  warning_top("Рассылка в Авито — на ваш риск",
              "Авито запрещает автоматические рассылки. Аккаунт могут ограничить или заблокировать. Мы не несём "
              "ответственности за последствия.",
              close_requested);
  widgets::gap(12);
  kit::wrapped_label(
      "Чтобы снизить риск: используйте паузы, небольшие объёмы и живой, разный текст (спинтакс). Пишите только по "
      "релевантным объявлениям.",
      kBodyText);
  warning_divider();
  check_box(kDontShow, dont_show, kBoxLabel);
  widgets::gap(10);

  const ImVec2 row = ImGui::GetCursorPos();
  kit::RightToLeft right(0, kButtonHeight);
  // Cancel only asks to close; it never touches confirmed.
  if (widgets::secondary_button("Отмена")) close_requested = true;
  // The confirm button's size is reserved at the right end; fading it changes only its fill, not
  // its size.
  right.place(widgets::button_size("Понимаю, продолжить", widgets::preset(widgets::Preset::Accent)));
  if (confirm_button("Понимаю, продолжить", widgets::preset(widgets::Preset::Accent), run_in_progress))
    confirmed = true;
  end_row(row, kButtonHeight);
  // The note goes under the whole row, not beside the button.
  run_in_progress_note(run_in_progress);
}

}  // namespace ostrel::gui::ui::windows
