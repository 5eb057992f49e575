// The message editor card: toolbar, the message field and the two text modes.
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/ostrel_app.h"
#include "core/fs_path.h"
#include "core/utf8.h"
#include "os/file_dialogs.h"
#include "ui/kit/emoji.h"
#include "ui/kit/frame.h"
#include "ui/kit/message.h"
#include "ui/kit/paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/panels.h"
#include "ui/kit/spacing.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"
#include "ui/kit/wrapped_field.h"
#include "ui/rules/character_count.h"
#include "ui/screens/screens.h"
#include "ui/windows/dialog_windows.h"

namespace ostrel::gui::ui {

namespace message {

namespace {

// The same id string is hashed at 168 for the emoji insertion and passed to the field at 170, so
// both refer to one item as long as they sit under the same ID stack.
constexpr const char* kFieldId = "##message_text";

// The button, or the chip of the chosen picture within `room` points, centred on the row that
// starts at `row_top` and is `row_h` high.
void picture_control(app::OstrelApp& app, float room, float row_top, float row_h) {
  const ImVec2 start = ImGui::GetCursorScreenPos();
  // With no picture chosen the row shows a button that opens a file dialog filtered to png, jpg,
  // jpeg and webp; cancelling leaves image_path empty.
  if (!app.image_path) {
    const widgets::ButtonStyle style{
        .text_size = 12, .text = palette::kBody, .fill = palette::kControlPill, .rounding = 8, .min_height = 28};
    // Centres the button in the row: for a 28-high row and a 28-high button the offset is 0.
    ImGui::SetCursorScreenPos(ImVec2(start.x, row_top + (row_h - widgets::button_size("Картинка", style).y) / 2));
    const bool clicked = widgets::button("Картинка", style).clicked;
    ImGui::SetItemTooltip("Прикрепить картинку (эксп., только WhatsApp)");
    if (clicked) {
      if (auto picked = app.services().dialogs->open_file({{"Изображения", {"png", "jpg", "jpeg", "webp"}}})) {
        app.image_path = *picked;
      }
    }
    return;
  }
  constexpr kit::Margins kChipMargins{9, 9, 4, 4};
  // An empty or non-UTF-8 file name is shown as "файл" instead (62).
  const std::string name = core::path_to_utf8(app.image_path->filename());
  const widgets::ButtonStyle cross{.text_size = 12, .text = palette::kAccent, .padding = ImVec2(4, 0)};
  const ImVec2 cross_size = widgets::button_size("×##image", cross);
  const kit::TextStyle text{11.5f, palette::kAccent};
  // Room left for the name after the chip's 9+9 side margins, the 4-point gap and the cross; for
  // example, room 200 and a 16-wide cross leave 162.
  const float name_room = room - kChipMargins.left - kChipMargins.right - 4 - cross_size.x;
  const std::string shown =
      kit::middle_ellipsized(!name.empty() && core::is_valid_utf8(name) ? name : "файл", text, name_room);
  const ImVec2 name_size = kit::text_size(shown, text);
  // Both the name and the cross are centred within this height, the taller of the two.
  const float inner = std::max(name_size.y, cross_size.y);
  // The chip is 4 + inner + 4 high, centred on the row.
  ImGui::SetCursorScreenPos(ImVec2(start.x, row_top + (row_h - (kChipMargins.top + inner + kChipMargins.bottom)) / 2));
  kit::Frame chip({palette::kSelected, 0, 0, 8.0f, kChipMargins});
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The name is painted in its place: as a text item it would take the baseline of the row's
  // buttons before it and sit lower than its cross.
  ImGui::Dummy(ImVec2(name_size.x, inner));
  panels::paint_centred_text(ImGui::GetWindowDrawList(), ImRect(at, ImVec2(at.x + name_size.x, at.y + inner)), shown,
                             text);
  ImGui::SetCursorScreenPos(ImVec2(at.x + name_size.x + 4, at.y + (inner - cross_size.y) / 2));
  // Clearing image_path makes the next frame show the button again.
  if (widgets::button("×##image", cross)) app.image_path.reset();
}

// `picked` receives the emoji chosen this frame; show inserts it only after the field is drawn, so
// it lands at that field's cursor.
void toolbar(app::OstrelApp& app, float content_w, std::optional<std::string>& picked) {
  constexpr float kRow = 28;
  const ImVec2 start = ImGui::GetCursorScreenPos();
  // Keeps x and moves y so an item `h` high is centred in the 28-point row.
  const auto centre = [&](float h) {
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, start.y + (kRow - h) / 2));
  };
  const kit::TextStyle title{13.5f, palette::kDark};
  centre(kit::text_size("Сообщение", title).y);
  kit::label("Сообщение", title);
  ImGui::SameLine(0, 8);
  centre(kRow);
  picked = emoji::picker();
  // The count is measured before the picture control because its width bounds the picture's room.
  const std::string count = character_count_text(app.message);
  const kit::TextStyle count_style{11, palette::kMuted, FontFace::Monospace};
  const ImVec2 count_size = kit::text_size(count, count_style);

  ImGui::SameLine(0, 8);
  // Room from the current x to 8 points before the count; for example, start.x 100, content_w 500,
  // count 40 and cursor 300 give 252.
  picture_control(app, start.x + content_w - count_size.x - 8 - ImGui::GetCursorScreenPos().x, start.y, kRow);
  ImGui::SetCursorScreenPos(ImVec2(start.x + content_w - count_size.x, start.y + (kRow - count_size.y) / 2));
  kit::label(count, count_style);

  // Resetting to `start` and reserving one full row makes the toolbar advance the card by exactly
  // kRow, whatever its items did to the cursor.
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(ImVec2(content_w, kRow));
}

// The chooser within `room` points: a long workbook name gives way in its middle.
void template_chooser(app::OstrelApp& app, float room) {
  const widgets::ButtonStyle style{.text_size = 12,
                                   .text = palette::kAccent,
                                   .fill = palette::kCard,
                                   .border_width = 1,
                                   .border = palette::kAccent,
                                   .rounding = 8,
                                   .min_height = 28};
  // The label is measured in the button's own text size, so the middle ellipsis matches what the
  // button draws.
  const kit::TextStyle text{style.text_size};
  const std::string name =
      app.template_path.empty() ? std::string("Выбрать шаблон…") : widgets::short_path_label(app.template_path);
  // A label with nothing visible gives the button's padding alone, which is taken off the room
  // along with one more point.
  const float margins = widgets::button_size("##template", style).x;
  // The "##template" suffix keeps the button's id fixed while its visible name changes.
  const std::string label = kit::middle_ellipsized(name, text, room - margins - 1) + "##template";
  if (widgets::button(label, style)) {
    if (auto picked = app.services().dialogs->open_file({{"Excel", {"xlsx"}}})) {
      app.template_path = core::path_to_utf8(*picked);
    }
  }
}

// One mode row: check box, help button, and the template chooser while the mode is on.
// True when the check box switched the mode on in this frame.
bool mode_row(app::OstrelApp& app, float content_w, const char* label, bool& mode, bool& show_help) {
  constexpr float kRow = 30;
  const ImVec2 start = ImGui::GetCursorScreenPos();
  // Both rows contain a help button and a "##template" button; the label keeps their ids apart.
  ImGui::PushID(label);
  ImGui::PushFont(kit::font_of({12.5f}));
  ImGui::PushStyleColor(ImGuiCol_Text, palette::kBody);
  ImGui::SetCursorScreenPos(ImVec2(start.x + 9, start.y + (kRow - ImGui::GetFrameHeight()) / 2));
  const bool changed = ImGui::Checkbox(label, &mode);
  ImGui::PopStyleColor();
  ImGui::PopFont();
  ImGui::SameLine();
  // Centres a 21-high help button in the 30-high row: (30 - 21) / 2 = 4.5.
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, start.y + (kRow - 21) / 2));
  if (help_button()) windows::open_dialog(app, show_help);
  if (mode) {
    ImGui::SameLine();
    // The 28-high chooser sits 1 point below the row top, centred in the 30-point row.
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, start.y + 1));
    template_chooser(app, start.x + content_w - ImGui::GetCursorScreenPos().x);
  }
  ImGui::PopID();
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(ImVec2(content_w, kRow));
  // Switching the mode off returns false, so the caller leaves the other mode untouched.
  return changed && mode;
}

}  // namespace

void show(app::OstrelApp& app, float width, float height) {
  kit::Frame card(kit::kWhiteCard, {.width = width, .min_height = height});
  const float content_w = card.content_width();
  // The card's content ends 40 points above `height`, never above the cursor.
  const float content_bottom = ImGui::GetCursorScreenPos().y + std::max(height - 40, 0.0f);

  std::optional<std::string> picked;
  toolbar(app, content_w, picked);
  widgets::space(12);

  // Either mode disables the field; the hint at 181 then says the text comes from the template.
  const bool locked = app.use_template || app.wait_for_reply;
  const float remaining = content_bottom - ImGui::GetCursorScreenPos().y;
  // 80% of the space left after 42 points, at least 120; for example, 400 left gives 286.4.
  const float field_h = std::max((remaining - 42) * 0.8f, 120.0f);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, palette::kField);
  ImGui::PushStyleColor(ImGuiCol_Text, palette::kDark);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(14, 14));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 10);
  const ImGuiID field_id = ImGui::GetID(kFieldId);
  ImGui::BeginDisabled(locked);
  kit::wrapped_multiline(kFieldId, nullptr, app.message, ImVec2(content_w, field_h));
  ImGui::EndDisabled();
  kit::field_border({1, palette::kBorder, 1.5f, palette::kAccent, 10});
  // The hint is drawn at this corner plus the 14-point frame padding pushed at 166.
  const ImVec2 field_min = ImGui::GetItemRectMin();
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
  // The multi-line field has no hint of its own.
  if (app.message.empty()) {
    const kit::TextStyle hint{kDefaultFontSize, palette::kMuted};
    ImGui::GetWindowDrawList()->AddText(kit::font_of(hint), kit::font_of(hint)->FontSize,
                                        ImVec2(field_min.x + 14, field_min.y + 14), hint.colour,
                                        locked ? "Текст берётся из файла шаблона (.xlsx)" : "Введите текст сообщения…");
  }

  // An emoji picked while the field is locked is dropped.
  if (picked && !locked) insert_at_cursor(app.message, field_id, *picked);

  widgets::space(10);
  kit::label("Выбор режима", {11.5f, palette::kCaptions});
  widgets::space(6);
  // Switching one mode on switches the other off, so these rows never leave both on.
  if (mode_row(app, content_w, "Ждать ответа", app.wait_for_reply, app.show_wait_mode_help)) app.use_template = false;
  widgets::space(4);
  if (mode_row(app, content_w, "Шаблон (.xlsx)", app.use_template, app.show_template_help)) app.wait_for_reply = false;
}

}  // namespace message

}  // namespace ostrel::gui::ui
