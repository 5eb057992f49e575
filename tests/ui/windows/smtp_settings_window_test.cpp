// The SMTP settings window headless: presets, the encryption segment, the port's bounds, the
// masked password, and the test letter sent from the window to a local SMTP server.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>

#include "app/ostrel_app.h"
#include "app/outcome.h"
#include "app/run_engines.h"
#include "support/servers/smtp_server.h"
#include "support/ui/windows_ui.h"
#include "ui/kit/palette.h"

namespace ostrel::gui::ui::windows {
namespace {

// Each preset button must set host, port and encryption during the click's own frame. The segment
// is checked only after one more frame has been drawn with the new value. The cases are clicked
// one after another in the same window, so each preset overwrites the one before it.
TEST(SmtpSettingsWindow, PresetsFillServerPortAndEncryptionInOneFrame) {
  const struct {
    const char* button;
    const char* host;
    uint16_t port;
    const char* encryption;
    const char* segment;
  } cases[] = {
      {"Яндекс", "smtp.yandex.ru", 465, "ssl", "SSL"},
      {"Gmail", "smtp.gmail.com", 587, "starttls", "STARTTLS"},
      {"Mail.ru", "smtp.mail.ru", 465, "ssl", "SSL"},
      {"REG.RU", "mail.hosting.reg.ru", 587, "starttls", "STARTTLS"},
  };
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  // A username set before any preset is clicked lets the final check show that a preset leaves the
  // fields it does not set untouched.
  app.config.smtp_username = "anna@example.ru";
  app.show_smtp_settings = true;
  // Three frames let the window appear and lay itself out before the first click is sent.
  ui.frames(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    ui.click(c.button);
    EXPECT_EQ(app.config.smtp_host, c.host);
    EXPECT_EQ(app.config.smtp_port, c.port);
    EXPECT_EQ(app.config.smtp_encryption, c.encryption);
    ui.frames(1);
    EXPECT_TRUE(ui.item_checked(c.segment));
  }
  EXPECT_EQ(app.config.smtp_username, "anna@example.ru") << "the other fields stay";
  // Clicking a preset must not close the window.
  EXPECT_TRUE(app.show_smtp_settings);
}

// "SSL" in upper case is none of the lowercase values the segment knows. The window therefore
// shows STARTTLS but keeps the stored string as it is. Only a click writes a lowercase value.
TEST(SmtpSettingsWindow, EncryptionSegmentShowsStartTlsForUnknownValues) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  app.config.smtp_encryption = "SSL";
  app.show_smtp_settings = true;
  ui.frames(3);
  EXPECT_TRUE(ui.item_checked("STARTTLS"));
  EXPECT_EQ(app.config.smtp_encryption, "SSL") << "shown, not changed";
  // "Без" is the segment for no encryption, and clicking it stores "none".
  ui.click("Без");
  EXPECT_EQ(app.config.smtp_encryption, "none");
  ui.click("STARTTLS");
  EXPECT_EQ(app.config.smtp_encryption, "starttls");
}

// The out-of-range values are set before the first frame, and drawing the window alone clamps
// them: port 0 becomes 1, pause maximum 5000 becomes 3600, and daily limit 2000000 becomes
// 1000000.
TEST(SmtpSettingsWindow, DragValuesKeepTheirBounds) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  app.config.smtp_port = 0;
  app.config.email_pause_max = 5000;
  app.config.email_daily_limit = 2000000;
  app.show_smtp_settings = true;
  ui.frames(3);
  EXPECT_EQ(app.config.smtp_port, 1);
  EXPECT_EQ(app.config.email_pause_max, 3600u);
  EXPECT_EQ(app.config.email_daily_limit, 1000000u);
  // A typed 70000 is above the 16-bit port range and is clamped to 65535 once the next frame has
  // applied it.
  ui.type_number("##smtp_port", 70000);
  ui.frames(1);
  EXPECT_EQ(app.config.smtp_port, 65535);
  // No frame follows here: an in-range value is stored by the typing itself, while the clamp of
  // 70000 above needed one more frame.
  ui.type_number("##smtp_port", 2525);
  EXPECT_EQ(app.config.smtp_port, 2525);
}

// The password field draws only bullets: eight as its hint while it is empty, and one per
// character once typed. The config meanwhile holds the plain text.
TEST(SmtpSettingsWindow, ThePasswordIsNeverDrawnInClear) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  app.show_smtp_settings = true;
  ui.frames(3);
  EXPECT_TRUE(ui.text_drawn("••••••••")) << "the hint of the empty field";
  ui.type_text("##Пароль", "s3cr3t-Ключ");
  ui.frames(2);
  EXPECT_EQ(app.config.smtp_password, "s3cr3t-Ключ");
  // The ASCII half and the Cyrillic half are checked apart, so that neither half may appear in any
  // drawn text.
  EXPECT_FALSE(ui.any_text_contains("s3cr3t"));
  EXPECT_FALSE(ui.any_text_contains("Ключ"));
  // "s3cr3t-Ключ" has 11 characters (seven ASCII and four Cyrillic) but 15 bytes in UTF-8. Eleven
  // bullets therefore show that the mask counts characters, not bytes.
  EXPECT_TRUE(ui.text_drawn("•••••••••••")) << "one bullet per character";
}

// The unsubscribe text field exists only while its checkbox is ticked. Unticking hides the field
// but keeps the typed value in the config.
TEST(SmtpSettingsWindow, UnsubscribeFieldFollowsItsBox) {
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  app.show_smtp_settings = true;
  ui.frames(3);
  // The form is first scrolled to the daily-limit field, so that the unsubscribe checkbox can be
  // reached by a click.
  ui.reveal("smtp_settings_win", "##email_daily_limit");
  EXPECT_FALSE(ui.item_exists("##email_unsubscribe_text"));
  ui.click("Добавлять футер отписки (List-Unsubscribe)");
  ui.frames(1);
  ui.type_text("##email_unsubscribe_text", "mailto:unsubscribe@example.ru");
  ui.click("Добавлять футер отписки (List-Unsubscribe)");
  ui.frames(1);
  EXPECT_FALSE(ui.item_exists("##email_unsubscribe_text"));
  EXPECT_EQ(app.config.email_unsubscribe_text, "mailto:unsubscribe@example.ru");
}

// A test result arriving below the visible part of the form is scrolled into view, and the
// address field takes the row's room beside the button.
TEST(SmtpSettingsWindow, ATestResultComesIntoViewAndTheFieldTakesItsRow) {
  // A failure is drawn as "Ошибка: " followed by the outcome's error text, while a success is
  // drawn as a fixed line with a check mark.
  const struct {
    const char* what;
    app::Outcome outcome;
    const char* shown;
  } cases[] = {
      {"success", app::Outcome::success(), "✓ Письмо отправлено — проверьте почту."},
      {"failure", app::Outcome::failure("535 5.7.8 неверный логин или пароль"),
       "Ошибка: 535 5.7.8 неверный логин или пароль"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each outcome gets a fresh WindowsUi, so the scroll position left by one case cannot carry
    // into the next.
    test::WindowsUi ui;
    app::OstrelApp& app = ui.app();
    app.show_smtp_settings = true;
    ui.frames(3);
    // Before any result exists, the test row lies below the visible part of the form, so its
    // button is not yet a drawn item.
    EXPECT_FALSE(ui.item_exists("Отправить тест")) << "the test row starts out of view";
    // Setting the result directly, as a finished test leaves it, must make the window scroll it
    // into view within the next frames.
    app.smtp_test_result = c.outcome;  // as the test's end leaves it
    ui.frames(3);
    EXPECT_TRUE(ui.text_drawn(c.shown));

    const auto field = ui.driver().item("##smtp_test_address");
    const auto button = ui.driver().item("Отправить тест");
    ASSERT_TRUE(field && button);
    // The address field must be at least 200 wide, and the button must follow it by one item
    // spacing (within a pixel). The field thus fills the row up to the button.
    EXPECT_GE(field->max.x - field->min.x, 200);
    EXPECT_NEAR(button->min.x - field->max.x, ImGui::GetStyle().ItemSpacing.x, 1.0f);
    // Seeing the whole placeholder drawn shows the field is wide enough not to clip it.
    EXPECT_TRUE(ui.text_drawn("адрес для теста (или отправителя)")) << "the hint whole";

    // Scrolled back up, the form stays where the user put it.
    ImGui::SetCurrentContext(ui.driver().context());
    // Ten wheel steps of 5 at the window's centre scroll the form back towards its top.
    for (int i = 0; i < 10; ++i) ui.driver().wheel(5, ImGui::FindWindowByName("smtp_settings_win")->Rect().GetCenter());
    ui.frames(2);
    // The result leaving the view shows that the window does not keep pulling it back after the
    // user has scrolled.
    EXPECT_FALSE(ui.text_drawn(c.shown));
  }
}

// Opened with a failure of two lines already there (from a test sent before the window was
// closed), and opened again later: the whole red panel is in view each time.
TEST(SmtpSettingsWindow, OpenedWithATwoLineFailureShowsThePanelWhole) {
  // The result exists before the window first opens, as a test run from an earlier opening would
  // leave it.
  test::WindowsUi ui;
  app::OstrelApp& app = ui.app();
  // The line feed splits the error into two drawn lines, and both must be in view.
  app.smtp_test_result = app::Outcome::failure("Сервер отклонил вход\n535 5.7.8 неверный логин или пароль");
  // Two openings check that the panel is brought into view on each opening, not only on the first.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    app.show_smtp_settings = true;
    ui.frames(3);
    EXPECT_TRUE(ui.text_drawn("Ошибка: Сервер отклонил вход"));
    EXPECT_TRUE(ui.text_drawn("535 5.7.8 неверный логин или пароль")) << "the second line in view";
    ImGui::SetCurrentContext(ui.driver().context());
    const ImGuiWindow* form = nullptr;
    // The form is the child window whose name contains "smtp_form". Only an active one is taken,
    // since ImGui keeps windows in its list after they stop being drawn.
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if (std::string_view(w->Name).find("smtp_form") != std::string_view::npos && w->WasActive) form = w;
    ASSERT_TRUE(form);
    // The last rectangle in the error background colour is taken as the panel. Its bottom must lie
    // within the form's clip rectangle, allowing half a point.
    const auto panels = ui.driver().rects_of(palette::kErrorBackground);
    ASSERT_FALSE(panels.empty());
    EXPECT_LE(panels.back().max.y, form->InnerClipRect.Max.y + 0.5f) << "the panel's bottom in view";
    // Closing the window and drawing two frames lets it disappear before it is opened again.
    app.show_smtp_settings = false;
    ui.frames(2);
  }
}

// The test button against a local aiosmtpd, with the product's engines.
TEST(SmtpSettingsWindow, TheTestButtonSendsThroughTheAccount) {
  // The local server accepts plain connections, which matches the encryption "none" set below.
  test::SmtpServer server("plain");
  app::ProductEngineDependencies settings;
  // With the product's run engines, the click sends a real letter to the local server.
  test::WindowsUi ui(app::make_product_run_engines(std::move(settings)));
  app::OstrelApp& app = ui.app();
  app.config.smtp_host = "127.0.0.1";
  app.config.smtp_port = server.port();
  app.config.smtp_encryption = "none";
  app.config.smtp_username = "user";
  app.config.smtp_password = "secret";
  app.config.smtp_from_email = "sender@example.com";
  app.show_smtp_settings = true;
  ui.frames(3);

  // The test row is below the visible part of the form, so the form is scrolled to the button
  // first.
  ui.reveal("smtp_settings_win", "Отправить тест");
  ui.click("Отправить тест");
  // The running flag is set by the click itself, before any further frame is drawn.
  EXPECT_TRUE(app.smtp_test_running);
  ui.frames(1);
  EXPECT_TRUE(ui.item_exists("Отправка…"));
  // While the letter is being sent, the button is relabelled "Отправка…" and disabled, so a second
  // test cannot start.
  EXPECT_TRUE(ui.item_disabled("Отправка…"));
  // Frames are drawn until the send finishes, and the assertion stops the test if frames_until
  // reports false.
  ASSERT_TRUE(ui.frames_until([&] { return !app.smtp_test_running; }));
  ui.scroll_to_end("smtp_settings_win");
  EXPECT_TRUE(ui.text_drawn("✓ Письмо отправлено — проверьте почту."));
  EXPECT_EQ(ui.text_colour("✓ Письмо отправлено — проверьте почту."), palette::kAccent);
  // Exactly one letter reached the server.
  EXPECT_EQ(server.messages().size(), 1u);

  // A wrong password: the red panel with the client's text.
  app.config.smtp_password = "wrong";
  // The same button is pressed again with a wrong password, and the server's refusal comes back as
  // the result's error.
  ui.click("Отправить тест");
  ASSERT_TRUE(ui.frames_until([&] { return !app.smtp_test_running; }));
  ui.scroll_to_end("smtp_settings_win");
  ASSERT_TRUE(app.smtp_test_result && !app.smtp_test_result->ok());
  // The red text may wrap, so only the first drawn piece starting with "Ошибка: " is found. It is
  // compared as a prefix of the full message.
  const std::string shown = "Ошибка: " + *app.smtp_test_result->error;
  const auto first_line = ui.driver().text("Ошибка: ");
  ASSERT_TRUE(first_line) << shown;
  EXPECT_TRUE(shown.starts_with(first_line->text)) << first_line->text;
  EXPECT_EQ(first_line->colour, palette::kError);
  EXPECT_TRUE(ui.rect_filled_with(palette::kErrorBackground));
  // A failed test leaves last_error empty: the failure is shown in the window's own panel, not in
  // the main window's error.
  EXPECT_FALSE(app.last_error);
}

}  // namespace
}  // namespace ostrel::gui::ui::windows
