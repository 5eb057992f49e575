// The mode help (wait-for-reply and template versions) and the variables help.
#include <imgui.h>
#include <imgui_internal.h>

#include <array>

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

using Kind = HelpBlockKind;

// Drawn in this order by help_block. The array size has to match the number of blocks listed.
constexpr std::array<HelpBlock, 8> kWaitModeItems{{
    {Kind::Paragraph,
     "Диалоговый режим: сначала отправляется приветствие, затем приложение ждёт ответ получателя заданное время. "
     "Если человек отвечает — досылается основное сообщение, и рассылка идёт к следующему."},
    {Kind::Paragraph, "Так вы пишете подробности только тем, кто откликнулся — это снижает риск блокировки."},
    {Kind::Heading, "Шаблон (.xlsx)"},
    {Kind::Bullet, "A — телефон"},
    {Kind::Bullet, "B — приветствие"},
    {Kind::Bullet, "C — ожидание ответа, минут"},
    {Kind::Bullet, "D — сообщение (отправится после ответа)"},
    {Kind::Paragraph,
     "В приветствии и сообщении работают переменные {{5}}, {{6}}… (значения колонок E, F…) и спинтакс {а|б}."},
}};

// The template-mode blocks, in the same form as the wait-mode ones.
constexpr std::array<HelpBlock, 7> kTemplateModeItems{{
    {Kind::Paragraph, "Персонализированная рассылка из Excel: каждому номеру — своё сообщение и своя пауза."},
    {Kind::Heading, "Столбцы"},
    {Kind::Bullet, "A — телефон"},
    {Kind::Bullet, "B — сообщение"},
    {Kind::Bullet, "C — пауза после сообщения, сек (необязательно)"},
    {Kind::Bullet, "D, E… — доп. данные для переменных {{4}}, {{5}}…"},
    {Kind::Paragraph, "В сообщении работают переменные {{N}} (значение колонки N) и спинтакс {а|б}."},
}};

constexpr kit::TextStyle kBodyText{13, palette::kStrongText};
constexpr kit::TextStyle kHeading{12.5f, palette::kAccent, FontFace::Strong};
constexpr kit::TextStyle kSmallNote{12, palette::kCaptions};
constexpr kit::TextStyle kExampleCaption{12.5f, palette::kBody};
constexpr kit::FrameStyle kExamplePanel{palette::kPanel, 1.0f, palette::kDivider, 10.0f, {14, 14, 12, 12}};
// A cell 14 wide and 18 tall holds the dot, with the text starting right after it.
constexpr ImVec2 kBulletCell{14, 18};
constexpr float kBulletRadius = 2.5f;

// One row: the blue dot in its cell, then the text.
void bullet(std::string_view text) {
  // The cell's top-left is taken before Dummy advances the cursor, so the dot is drawn relative to
  // the cell.
  const ImVec2 cell = ImGui::GetCursorScreenPos();
  ImGui::Dummy(kBulletCell);
  // The centre lies at (7, 8) inside the cell: x is 14/2 and y is 18/2 minus 1.
  ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(cell.x + kBulletCell.x / 2, cell.y + kBulletCell.y / 2 - 1),
                                              kBulletRadius, palette::kAccent);
  ImGui::SameLine(0, 0);
  // The text is centred vertically in the cell. For a line height of 15, it starts (18 - 15) / 2 =
  // 1.5 below the cell's top.
  const float line_h = kit::font_of(kBodyText)->FontSize;
  // x is set to the cell's right edge, so no item spacing comes between the dot and the text.
  ImGui::SetCursorScreenPos(ImVec2(cell.x + kBulletCell.x, cell.y + (kBulletCell.y - line_h) / 2));
  kit::wrapped_label(text, kBodyText);
}

void help_block(const HelpBlock& block) {
  // The switch has no default, so a kind not listed here draws nothing.
  switch (block.kind) {
    case Kind::Heading:
      // A heading gets 6 above and 2 below, and a paragraph gets 3 above. Bullets get no gap, so
      // consecutive bullets stack tightly.
      widgets::gap(6);
      kit::label(block.text, kHeading);
      widgets::gap(2);
      break;
    case Kind::Paragraph:
      widgets::gap(3);
      kit::wrapped_label(block.text, kBodyText);
      break;
    case Kind::Bullet:
      bullet(block.text);
      break;
  }
}

// The title row of these windows: the 30-point logo, the title, the cross; then a gap of 14.
void help_header(std::string_view title, bool& close_requested) {
  // No subtitle; the logo mark is 30 wide with a gap of 4 before the title.
  header_row(title, std::nullopt, close_requested, {HeaderMark::Kind::Logo, 30, 4});
  widgets::gap(14);
}

}  // namespace

// Each span covers its whole array.
std::span<const HelpBlock> wait_mode_help_items() { return kWaitModeItems; }
std::span<const HelpBlock> template_mode_help_items() { return kTemplateModeItems; }

// Builds its own dialog and only reports through flags: the host acts on them after this returns.
// flags.open is the target of the toolkit's close.
void mode_help_modal(const char* id, std::string_view title, std::span<const HelpBlock> items, ModeHelpFlags& flags) {
  // A height of 0 makes the dialog auto-resize to its content at 420 wide. It is shifted 20 above
  // the centre.
  begin_dialog(id, {420, 0}, {0, -20}, &flags.open);
  help_header(title, flags.close_requested);
  for (const HelpBlock& block : items) help_block(block);

  widgets::gap(6);
  // Only sets a flag; the host opens the variables help.
  if (link("Что такое переменные?")) flags.variables_pressed = true;
  divider(18, 6, 10);

  const ImVec2 row = ImGui::GetCursorPos();
  kit::RightToLeft right(0, kButtonHeight);
  // SetItemTooltip attaches to the last item, which is this button, so the call must follow it
  // directly.
  if (widgets::accent_button("Пример шаблона")) flags.example_pressed = true;
  ImGui::SetItemTooltip("Создать и открыть готовый .xlsx-файл");
  // The close button is placed from the right, while the example button stays at the row's start.
  closing_button(right, "Закрыть", widgets::Preset::Secondary, flags.close_requested);
  end_row(row, kButtonHeight);
  end_dialog();
}

// Content only; show() hosts it in a dialog.
void variables_help(bool& close_requested) {
  help_header("Что такое переменные", close_requested);
  kit::wrapped_label(
      "Переменные подставляют в текст данные из столбцов Excel — так каждый получатель видит персональное сообщение.",
      kBodyText);
  widgets::gap(8);
  kit::wrapped_label("{{N}} заменяется значением из столбца N (A=1, B=2, C=3, D=4, E=5…).", kBodyText);
  widgets::gap(12);
  kit::label("ПРИМЕР", {11, palette::kCaptions, FontFace::Strong});
  widgets::gap(6);

  // The frame must be closed with example.end() before anything is drawn outside it.
  kit::Frame example(kExamplePanel, {.width = kit::kFullWidth});
  kit::wrapped_label("Столбцы: A=телефон · B=сообщение · D=Имя · E=Город", kSmallNote);
  widgets::gap(6);
  kit::wrapped_label("Шаблон в столбце B:", kExampleCaption);
  kit::wrapped_label("Здравствуйте, {{4}}! Рады видеть вас из {{5}}.", {12.5f, palette::kDark, FontFace::Monospace});
  widgets::gap(8);
  kit::wrapped_label("Что получит адресат (D=Иван, E=Казань):", kExampleCaption);
  // The recipient's text here is fixed; no variable is substituted by this code.
  kit::wrapped_label("Здравствуйте, Иван! Рады видеть вас из Казань.", {12.5f, palette::kAccent, FontFace::Strong});
  example.end();

  widgets::gap(10);
  kit::wrapped_label(
      "Совет: спинтакс {привет|здравствуйте} выберет случайный вариант для каждого — так сообщения меньше похожи на "
      "спам.",
      kSmallNote);
  divider(16, 6, 10);

  const ImVec2 row = ImGui::GetCursorPos();
  kit::RightToLeft right(0, kButtonHeight);
  closing_button(right, "Понятно", widgets::Preset::Secondary, close_requested);
  end_row(row, kButtonHeight);
}

}  // namespace ostrel::gui::ui::windows
