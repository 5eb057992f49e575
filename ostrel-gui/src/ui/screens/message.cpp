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
#include "ui/kit/content_frame.h"
#include "ui/kit/palette.h"
#include "ui/rules/character_count.h"
#include "ui/screens/screens.h"

namespace ostrel::gui::ui {

namespace message {

namespace {

constexpr const char* kFieldId = "##message_text";

void space(float h) { ImGui::Dummy(ImVec2(0, std::max(0.0f, h - ImGui::GetStyle().ItemSpacing.y * 2))); }

// The last component of a path when it is valid text, else `fallback` (the whole text when empty).
std::string file_label(const std::string& path_text, std::string_view fallback) {
  const std::string name = core::path_to_utf8(core::path_from_utf8(path_text).filename());
  if (!name.empty() && core::is_valid_utf8(name)) return name;
  return fallback.empty() ? path_text : std::string(fallback);
}

// The editor's toolbar buttons: grey pill, no border.
frame::ButtonLook toolbar_look(float text_size) {
  frame::ButtonLook look;
  look.text_size = text_size;
  look.text = palette::kBody;
  look.fill = palette::kControlPill;
  look.hovered = palette::kBorder;
  look.pressed = palette::kBorder;
  look.radius = 8;
  return look;
}

// --- Interim pieces of the widget kit ---

bool help_button(const char* id) {
  frame::Style ring;
  ring.fill = palette::kControlPill;
  ring.radius = 7;
  ring.margins = {2, 2, 2, 2};
  frame::begin(ring);
  frame::ButtonLook look;
  look.text = palette::hex(0x141414);
  look.fill = palette::kCard;
  look.hovered = palette::kField;
  look.pressed = palette::kBorder;
  look.radius = 5;
  look.padding = ImVec2(0, 0);
  const bool clicked = frame::button(id, look, ImVec2(17, 17), true);
  frame::end();
  return clicked;
}

// The picker's button and popup; the emoji picked in this frame.
std::optional<std::string> emoji_picker() {
  std::optional<std::string> picked;
  const float w = frame::text_size("😊 Эмодзи", 12.5f).x + ImGui::GetStyle().FramePadding.x * 2;
  const ImGuiID popup = ImGui::GetID("emoji_popup");
  if (frame::button("😊 Эмодзи", toolbar_look(12.5f), ImVec2(w, 28))) {
    if (ImGui::IsPopupOpen(popup, 0)) ImGui::ClosePopupsOverWindow(ImGui::GetCurrentWindow(), false);
    else ImGui::OpenPopupEx(popup);
  }
  ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y));
  if (ImGui::BeginPopupEx(popup, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                     ImGuiWindowFlags_NoSavedSettings)) {
    static const char* const kList[] = {"👋", "👍", "🙏", "👏", "🤝", "😊", "😉", "😍", "🥳", "😎",
                                        "✅", "✔️", "❗", "⚡", "🔥", "🎉", "✨", "⭐", "❤️", "💙",
                                        "💬", "📞", "📅", "⏰", "💰", "🎁", "🚀", "📣", "🛒", "💡"};
    int i = 0;
    for (const char* e : kList) {
      if (i % 8 != 0) ImGui::SameLine(0, 6);
      ImGui::PushID(i++);
      if (ImGui::Button(e, ImVec2(32, 32))) picked = e;
      ImGui::PopID();
    }
    ImGui::EndPopup();
  }
  return picked;
}

// --- The card ---

void picture_control(OstrelApp& app) {
  if (!app.image_path) {
    const float w = frame::text_size("Картинка", 12).x + ImGui::GetStyle().FramePadding.x * 2;
    const bool clicked = frame::button("Картинка", toolbar_look(12), ImVec2(w, 28));
    ImGui::SetItemTooltip("Прикрепить картинку (эксп., только WhatsApp)");
    if (clicked && app.services().dialogs) {
      if (auto picked = app.services().dialogs->open_file({{"Изображения", {"png", "jpg", "jpeg", "webp"}}})) {
        app.image_path = *picked;
      }
    }
    return;
  }
  frame::Style chip;
  chip.fill = palette::kSelected;
  chip.radius = 8;
  chip.margins = {9, 9, 4, 4};
  frame::begin(chip);
  const std::string name = core::path_to_utf8(app.image_path->filename());
  const ImVec2 row = ImGui::GetCursorScreenPos();
  const ImVec2 cross = frame::flat_button_size("×##image", 12);
  const float text_h = frame::text_size("файл", 11.5f).y;
  ImGui::SetCursorScreenPos(ImVec2(row.x, row.y + (cross.y - text_h) / 2));
  frame::text(!name.empty() && core::is_valid_utf8(name) ? name : "файл", 11.5f, palette::kAccent);
  ImGui::SameLine();
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, row.y));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, ImGui::GetStyle().FramePadding.y));
  if (frame::flat_button("×##image", 12, palette::kAccent)) app.image_path.reset();
  ImGui::PopStyleVar();
  frame::end();
}

void toolbar(OstrelApp& app, float content_w, std::optional<std::string>& picked) {
  constexpr float kRow = 28;
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const auto centre = [&](float h) {
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, start.y + (kRow - h) / 2));
  };
  centre(frame::text_size("Сообщение", 13.5f).y);
  frame::text("Сообщение", 13.5f, palette::kDark);
  ImGui::SameLine(0, 8);
  centre(kRow);
  picked = emoji_picker();
  ImGui::SameLine(0, 8);
  centre(app.image_path ? frame::flat_button_size("×", 12).y + 8 : kRow);
  picture_control(app);

  const std::string count = character_count_text(app.message);
  const ImVec2 count_size = frame::text_size(count, 11, FontFace::Monospace);
  ImGui::SetCursorScreenPos(ImVec2(start.x + content_w - count_size.x, start.y + (kRow - count_size.y) / 2));
  frame::text(count, 11, palette::kMuted, FontFace::Monospace);

  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(ImVec2(content_w, kRow));
}

void template_chooser(OstrelApp& app) {
  const std::string label =
      (app.template_path.empty() ? std::string("Выбрать шаблон…") : file_label(app.template_path, "")) + "##template";
  frame::ButtonLook look;
  look.text_size = 12;
  look.text = palette::kAccent;
  look.fill = palette::kCard;
  look.hovered = palette::kSelected;
  look.pressed = palette::kAccentBorder;
  look.border = palette::kAccent;
  look.border_width = 1;
  look.radius = 8;
  const float w = frame::text_size(label.substr(0, label.find("##")), 12).x + ImGui::GetStyle().FramePadding.x * 2;
  const bool clicked = frame::button(label.c_str(), look, ImVec2(w, 28));
  if (clicked && app.services().dialogs) {
    if (auto picked = app.services().dialogs->open_file({{"Excel", {"xlsx"}}})) {
      app.template_path = core::path_to_utf8(*picked);
    }
  }
}

// One mode row: check box, help button, and the template chooser while the mode is on.
// True when the check box switched the mode on in this frame.
bool mode_row(OstrelApp& app, float content_w, const char* label, bool& mode, bool& show_help, const char* help_id) {
  constexpr float kRow = 30;
  const ImVec2 start = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(start.x + 9, start.y));
  ImGui::PushFont(font(FontFace::Proportional, 12.5f));
  ImGui::PushStyleColor(ImGuiCol_Text, palette::kBody);
  const float box_h = ImGui::GetFrameHeight();
  ImGui::SetCursorScreenPos(ImVec2(start.x + 9, start.y + (kRow - box_h) / 2));
  const bool changed = ImGui::Checkbox(label, &mode);
  ImGui::PopStyleColor();
  ImGui::PopFont();
  ImGui::SameLine();
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, start.y + (kRow - 21) / 2));
  if (help_button(help_id)) show_help = true;
  if (mode) {
    ImGui::SameLine();
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, start.y + 1));
    template_chooser(app);
  }
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(ImVec2(content_w, kRow));
  return changed && mode;
}

}  // namespace

void show(OstrelApp& app, float width, float height) {
  frame::Style card = frame::card(width);
  card.min_height = height;
  const float content_w = frame::begin(card);
  const float top = ImGui::GetCursorScreenPos().y;
  const float content_bottom = top + std::max(height - 40, 0.0f);

  std::optional<std::string> picked;
  toolbar(app, content_w, picked);
  space(12);

  const bool locked = app.use_template || app.wait_for_reply;
  const float remaining = content_bottom - ImGui::GetCursorScreenPos().y;
  const float field_h = std::max((remaining - 42) * 0.8f, 120.0f);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, palette::kField);
  ImGui::PushStyleColor(ImGuiCol_Border, palette::kBorder);
  ImGui::PushStyleColor(ImGuiCol_Text, palette::kDark);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(14, 14));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 10);
  const ImGuiID field_id = ImGui::GetID(kFieldId);
  ImGui::BeginDisabled(locked);
  ImGui::InputTextMultiline(kFieldId, &app.message, ImVec2(content_w, field_h));
  ImGui::EndDisabled();
  const ImVec2 field_min = ImGui::GetItemRectMin();
  const ImVec2 field_max = ImGui::GetItemRectMax();
  if (ImGui::IsItemActive()) {
    ImGui::GetWindowDrawList()->AddRect(field_min, field_max, palette::kAccent, 10, 0, 1.5f);
  }
  if (app.message.empty()) {
    const char* hint = locked ? "Текст берётся из файла шаблона (.xlsx)" : "Введите текст сообщения…";
    ImGui::GetWindowDrawList()->AddText(ImVec2(field_min.x + 14, field_min.y + 14), palette::kMuted, hint);
  }
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(3);

  if (picked && !locked) insert_at_cursor(app.message, field_id, *picked);

  space(10);
  frame::text("Выбор режима", 11.5f, palette::kCaptions);
  space(6);
  if (mode_row(app, content_w, "Ждать ответа", app.wait_for_reply, app.show_wait_mode_help, "?##wait_help")) {
    app.use_template = false;
  }
  space(4);
  if (mode_row(app, content_w, "Шаблон (.xlsx)", app.use_template, app.show_template_help, "?##template_help")) {
    app.wait_for_reply = false;
  }
  frame::end();
}

void insert_at_cursor(std::string& target, ImGuiID field_id, std::string_view text) {
  ImGuiInputTextState* state = ImGui::GetInputTextState(field_id);
  if (state == nullptr) {
    target += text;
    return;
  }
  // A selection is not replaced: the text goes in front of it.
  int at_char = state->Stb.cursor;
  if (state->Stb.select_start != state->Stb.select_end) at_char = std::min(state->Stb.select_start, state->Stb.select_end);
  size_t at = 0;
  for (int i = 0; i < at_char && at < target.size(); ++i) core::decode_next(target, at);
  target.insert(at, text);
  const int inserted = static_cast<int>(core::utf8_length(text));
  state->Stb.cursor = state->Stb.select_start = state->Stb.select_end = at_char + inserted;
}

}  // namespace message

}  // namespace ostrel::gui::ui
