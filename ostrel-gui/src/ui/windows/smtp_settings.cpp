// The SMTP settings window: account, pacing and the test letter, edited in memory.
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "app/ostrel_app.h"
#include "ui/kit/frame.h"
#include "ui/kit/layout.h"
#include "ui/kit/palette.h"
#include "ui/kit/spacing.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"
#include "ui/rules/smtp_presets.h"
#include "ui/windows/dialog_parts.h"
#include "ui/windows/dialog_windows.h"

namespace ostrel::gui::ui::windows {

namespace {

// Text styles shared by the form: field labels, pacing labels, unit words beside the drag boxes,
// and small grey notes.
constexpr kit::TextStyle kFieldLabel{12.5f, palette::kStrongText};
constexpr kit::TextStyle kPacingLabel{12, palette::kStrongText};
constexpr kit::TextStyle kUnit{11.5f, palette::kCaptions};
constexpr kit::TextStyle kNote{10.5f, palette::kCaptions};

// Every section break in the form uses the same divider, so changing these three numbers respaces
// all sections at once.
void form_divider() { divider(12, 6, 8); }

// The toolkit masks a password with its font's '*'; while the field draws, '*' looks up the
// bullet instead. The text itself is never drawn.
class BulletMask {
 public:
  // The font patched is the one current when the mask is made, so the mask must be created right
  // before the password field draws with that same font.
  BulletMask() : font_(ImGui::GetFont()) {
    ImVector<ImWchar>& lookup = font_->IndexLookup;
    // The swap happens only when the bullet code point lies inside the font's lookup table and its
    // entry is not -1, the toolkit's mark for a missing glyph; otherwise '*' stays as it is and
    // the destructor restores nothing.
    if (kBullet < static_cast<unsigned>(lookup.Size) && lookup[kBullet] != static_cast<ImWchar>(-1)) {
      // The old '*' entry is kept so the destructor can put it back; copying is deleted so that
      // exactly one object restores it.
      saved_ = lookup['*'];
      lookup['*'] = lookup[kBullet];
      active_ = true;
    }
  }
  ~BulletMask() {
    // Restoring at scope end means any text drawn later with this font shows real asterisks again.
    if (active_) font_->IndexLookup['*'] = saved_;
  }
  BulletMask(const BulletMask&) = delete;
  BulletMask& operator=(const BulletMask&) = delete;

 private:
  static constexpr unsigned kBullet = 0x2022;
  ImFont* font_;
  ImWchar saved_ = 0;
  bool active_ = false;
};

// A preset click overwrites host, port and encryption together; login, password and sender fields
// are left as they were.
void presets_row(core::AppConfig& c) {
  kit::WrapRow row(ImVec2(6, 6));
  for (const rules::SmtpPreset& preset : rules::smtp_presets()) {
    // The wrapping row needs each button's size before the button is drawn, to decide whether it
    // still fits on the current line or starts a new one.
    row.place(widgets::button_size(preset.label, widgets::preset(widgets::Preset::Secondary)));
    if (widgets::secondary_button(preset.label)) {
      c.smtp_host = std::string(preset.host);
      c.smtp_port = preset.port;
      c.smtp_encryption = std::string(preset.encryption);
    }
  }
  row.end();
}

void server_rows(core::AppConfig& c) {
  row_text("Хост", kFieldLabel);
  ImGui::SetNextItemWidth(200);
  ImGui::InputTextWithHint("##smtp_host", "smtp.example.ru", &c.smtp_host);
  ImGui::SameLine();
  row_text("Порт", kFieldLabel);
  // The drag box keeps the port within 1..65535.
  drag_value("##smtp_port", c.smtp_port, 1, 65535);

  widgets::gap(6);
  // A segment's index is also its index into rules::kEncryptionValues, so the order of these three
  // items must match that table.
  static constexpr std::array<widgets::SegmentItem, 3> kItems{{{"STARTTLS", true}, {"SSL", true}, {"Без", true}}};
  constexpr float kSegmentHeight = 32;
  const ImVec2 row = ImGui::GetCursorPos();
  // The label is placed using the 32-pixel segment height and its own text height; Y is then put
  // back to the row top so the segment starts on the same line as the label.
  place_in_row(row.x, row.y, kSegmentHeight, kit::text_size("Шифрование", kFieldLabel).y);
  kit::label("Шифрование", kFieldLabel);
  ImGui::SameLine();
  ImGui::SetCursorPosY(row.y);
  // The highlighted segment is derived from the stored string every frame; the string is only
  // rewritten on a frame when the control returns a pick.
  if (const auto picked = widgets::segment(kItems, rules::encryption_index(c.smtp_encryption)))
    c.smtp_encryption = std::string(rules::kEncryptionValues[*picked]);
}

void pacing_rows(core::AppConfig& c) {
  drag_pair_row({"Пауза между письмами от", kPacingLabel}, {"##email_pause_min", c.email_pause_min, 0, 3600},
                {"до", kUnit}, {"##email_pause_max", c.email_pause_max, 0, 3600}, {"сек", kUnit});
  drag_pair_row({"Большая пауза каждые", kPacingLabel}, {"##email_batch_size", c.email_batch_size, 0, 100000},
                {"на", kUnit}, {"##email_batch_pause_secs", c.email_batch_pause_secs, 0, 100000}, {"сек", kUnit});
  // A limit of 0 is presented to the user as "no limit", as the note beside the field says.
  drag_row({"Дневной лимит", kPacingLabel}, {"##email_daily_limit", c.email_daily_limit, 0, 1000000},
           {"0 = без лимита", kNote});
}

// A test result is scrolled into view from the frame it is first shown (a new result, or the
// window opened with one) until its whole panel has been in view; after that the user scrolls.
// The toolkit's window memory keeps the last frame it was shown and whether it is still due.
void keep_result_in_view(bool result_shown, float result_bottom) {
  // Both entries are keyed by IDs made inside the current window, so they belong to this window's
  // storage and survive between frames.
  ImGuiStorage* memory = ImGui::GetStateStorage();
  const ImGuiID shown_at = ImGui::GetID("##smtp_test_result_frame");
  const ImGuiID due = ImGui::GetID("##smtp_test_result_due");
  const int frame = ImGui::GetFrameCount();
  // The result counts as shown before only if the stored frame is exactly the previous one; the
  // stored -2 can never equal frame - 1, because frame counts from zero.
  const bool shown_before = memory->GetInt(shown_at, -2) == frame - 1;
  // Writing -2 while the result is hidden makes its next appearance count as new, which restarts
  // the scrolling.
  memory->SetInt(shown_at, result_shown ? frame : -2);
  if (!result_shown) {
    memory->SetBool(due, false);
    return;
  }
  // A result is due when it was still due last frame, or when it is new this frame.
  bool still_due = memory->GetBool(due) || !shown_before;
  if (still_due) {
    // On the first frame the code always scrolls, because shown_before is false then. Later frames
    // stop once the bottom is inside the clip rectangle: with the bottom at 900 and the clip edge
    // at 700 it scrolls, and at 690 it stops. SetScrollHereY(1.0f) takes the cursor, which already
    // sits below the result, and aligns it with the bottom of the view.
    if (result_bottom <= ImGui::GetCurrentWindow()->InnerClipRect.Max.y && shown_before)
      still_due = false;
    else
      ImGui::SetScrollHereY(1.0f);
  }
  memory->SetBool(due, still_due);
}

void test_row(app::OstrelApp& app, const app::UiContext& ui) {
  constexpr float kFieldMinWidth = 200;
  // The ###smtp_test suffix keeps one widget ID while the visible label switches between the idle
  // and the sending text.
  const char* text = app.smtp_test_running ? "Отправка…###smtp_test" : "Отправить тест###smtp_test";
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float button_w = widgets::button_size(text, widgets::preset(widgets::Preset::Secondary)).x;
  // The field takes the row's room beside the button.
  const float field_w = std::max(kFieldMinWidth, ImGui::GetContentRegionAvail().x - button_w - spacing);
  const ImVec2 row = ImGui::GetCursorPos();
  place_in_row(row.x, row.y, kButtonHeight, ImGui::GetFrameHeight());
  ImGui::SetNextItemWidth(field_w);
  ImGui::InputTextWithHint("##smtp_test_address", "адрес для теста (или отправителя)", &app.smtp_test_address);
  ImGui::SetCursorPos(ImVec2(row.x + field_w + spacing, row.y));
  // While a test runs the button is disabled, so start_smtp_test cannot be triggered a second
  // time.
  ImGui::BeginDisabled(app.smtp_test_running);
  if (widgets::secondary_button(text)) app.start_smtp_test(ui);
  ImGui::EndDisabled();
  end_row(row, kButtonHeight);

  // Nothing is shown before a result exists or while a test is running, and the scroll memory is
  // reset so that the next result scrolls into view again.
  if (!app.smtp_test_result || app.smtp_test_running) {
    keep_result_in_view(false, 0);
    return;
  }
  widgets::gap(6);
  if (app.smtp_test_result->ok()) {
    kit::wrapped_label("✓ Письмо отправлено — проверьте почту.", {12, palette::kAccent});
  } else {
    static constexpr kit::FrameStyle kErrorPanel{palette::kErrorBackground, 0, 0, 8.0f, {10, 10, 8, 8}};
    kit::Frame panel(kErrorPanel, {.width = kit::kFullWidth});
    // The error text is read only on this branch, where ok() returned false.
    kit::wrapped_label("Ошибка: " + *app.smtp_test_result->error, {11.5f, palette::kError});
    panel.end();
  }
  // The bottom of the last drawn item, the success label or the error panel, is the edge the
  // scroll logic checks.
  keep_result_in_view(true, ImGui::GetItemRectMax().y);
}

void form(app::OstrelApp& app, const app::UiContext& ui) {
  // All fields edit app.config directly; nothing is stored until the window's footer saves.
  core::AppConfig& c = app.config;
  caption("БЫСТРАЯ НАСТРОЙКА");
  presets_row(c);

  form_divider();
  caption("СЕРВЕР");
  server_rows(c);

  widgets::gap(12);
  caption("АВТОРИЗАЦИЯ И ОТПРАВИТЕЛЬ");
  labeled_input("Логин", c.smtp_username, "login@example.ru", false);
  // Only this row passes true, which sets the toolkit's password flag and the bullet swap.
  labeled_input("Пароль", c.smtp_password, "••••••••", true);
  labeled_input("От кого (email)", c.smtp_from_email, "info@example.ru", false);
  labeled_input("Имя отправителя", c.smtp_from_name, "Ваша компания", false);
  labeled_input("Reply-To", c.smtp_reply_to, "(необязательно)", false);
  widgets::gap(4);
  kit::wrapped_label("Пароль хранится локально. Для Gmail/Яндекс нужен «пароль приложения».", kNote);

  form_divider();
  caption("ТЕМП И ЛИМИТЫ");
  pacing_rows(c);
  widgets::gap(6);
  check_box("Добавлять футер отписки (List-Unsubscribe)", c.email_unsubscribe, kFieldLabel);
  // The text field shows only while the box is ticked; its text stays in the config when the box
  // is unticked.
  if (c.email_unsubscribe) {
    ImGui::SetNextItemWidth(-FLT_MIN);
    ImGui::InputTextWithHint("##email_unsubscribe_text", "Текст/ссылка отписки или email", &c.email_unsubscribe_text);
  }
  widgets::gap(10);
  kit::wrapped_label(
      "SPF/DKIM/DMARC настраиваются у почтового провайдера на уровне домена — это снижает попадание в спам.", kNote);

  form_divider();
  caption("ПРОВЕРКА");
  test_row(app, ui);
}

}  // namespace

// The label sits in a 130-pixel left cell and the field runs from there to the right edge. The
// field is centred in a 24-pixel cell: a frame height of 20 gives an offset of (24 - 20) / 2 = 2.
void labeled_input(std::string_view label, std::string& text, std::string_view hint, bool password) {
  const kit::TextStyle style{12, palette::kStrongText};
  const float left = ImGui::GetCursorPosX();
  const float top = ImGui::GetCursorPosY();
  constexpr float kCellW = 130;
  constexpr float kCellH = 24;
  place_in_row(left, top, kCellH, kit::text_size(label, style).y);
  kit::label(label, style);
  const float field_h = ImGui::GetFrameHeight();
  ImGui::SetCursorPos(ImVec2(left + kCellW, top + (kCellH - field_h) / 2));
  ImGui::SetNextItemWidth(-FLT_MIN);
  // The hidden ID comes from the label alone, so two rows with the same label would share one
  // widget ID.
  const std::string id = "##" + std::string(label);
  const std::string hint_text(hint);
  if (password) {
    // The mask lives only for this one call, so the font's '*' is patched for this field alone.
    BulletMask mask;
    ImGui::InputTextWithHint(id.c_str(), hint_text.c_str(), &text, ImGuiInputTextFlags_Password);
  } else {
    ImGui::InputTextWithHint(id.c_str(), hint_text.c_str(), &text);
  }
  // The cursor moves below the taller of the cell and the field, and the Dummy item makes the
  // window's layout and content size take in the whole row.
  ImGui::SetCursorPos(ImVec2(left, top + std::max(kCellH, field_h)));
  ImGui::Dummy(ImVec2(0, 0));
  // Subtracting the style's item spacing leaves rows 4 pixels apart; with a spacing of 8, this
  // passes -4.
  widgets::gap(4 - ImGui::GetStyle().ItemSpacing.y);
}

void smtp_settings_window(app::OstrelApp& app, const app::UiContext& ui, bool& close_requested, float height) {
  title_row("Настройки SMTP", close_requested);
  widgets::gap(12);
  // At most H - 150, and never pushing the footer out of the window.
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  // The footer's height is the three divider amounts, the button row and three item spacings; with
  // spacing 8 and a 32-pixel button it comes to 12 + 6 + 10 + 32 + 24 = 84.
  const float footer = 12 + 6 + 10 + kButtonHeight + 3 * spacing;
  // The scrolling form takes the smaller of height - 150 and the room left above the footer, so
  // the save and close buttons always stay on screen.
  ImGui::BeginChild("smtp_form", ImVec2(0, std::min(height - 150, ImGui::GetContentRegionAvail().y - footer)));
  form(app, ui);
  ImGui::EndChild();
  divider(12, 6, 10);
  save_close_footer(app, close_requested);
}

}  // namespace ostrel::gui::ui::windows
