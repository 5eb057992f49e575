// An e-mail campaign from a fresh start, the way a person sends one: the SMTP account typed
// into the SMTP settings window (a test letter first) and saved, the addresses, subject and
// HTML typed into the e-mail screen, "Отправить" clicked; the product's campaign engine
// delivers the letters to a local SMTP server, and the run leaves its journal, statuses,
// report, day counter and history.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ostrel_app.h"
#include "app/run_engines.h"
#include "app/run_output_paths.h"
#include "app/thread_spawner.h"
#include "core/config.h"
#include "core/fs_path.h"
#include "support/app/app_fakes.h"
#include "support/files/temp_dir.h"
#include "support/runs/fast_pacing.h"
#include "support/servers/smtp_server.h"
#include "support/ui/screen_steps.h"
#include "support/ui/ui_driver.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;
using R = gui::app::RecipientStatus;

TEST(EmailEndToEnd, AnAccountTypedInTheSmtpWindowCarriesACampaignTypedInTheScreen) {
  SmtpServer server("plain", "shop", "пароль-16");
  TempDir dir;
  const fs::path data = dir / "data";
  core::AppConfig config = quiet_config();
  config.notify_on_finish = false;
  config.email_pause_min = 1;
  config.email_pause_max = 1;
  write_config(data, config);

  AppFakes fakes(data);
  FastPacing pacing(0);
  pacing.set_local_time(core::to_local_time(fakes.clock->now()));  // the campaign counts under the app's day
  gui::app::AppServices services = fakes.services();
  services.threads = std::make_shared<gui::app::SystemThreadSpawner>();
  gui::app::ProductEngineDependencies settings;
  settings.email.pacing = &pacing;
  services.engines = gui::app::make_product_run_engines(std::move(settings));
  auto app = gui::app::OstrelApp::create(std::move(services));
  ASSERT_TRUE(app);

  UiDriver ui;
  ui.frame(*app, fakes.ui);
  ui.frames(1);
  ASSERT_TRUE(ui.click("Email рассылки"));
  ui.frames(1);
  ASSERT_TRUE(ui.text("SMTP не настроен"));

  // The account, field by field, in the SMTP settings window.
  ASSERT_TRUE(ui.click("Настроить SMTP"));
  ui.frames(2);
  ASSERT_TRUE(app->show_smtp_settings);
  replace_text(ui, "##smtp_host", "127.0.0.1");
  type_number(ui, "##smtp_port", server.port());
  ASSERT_TRUE(ui.click("Без"));
  replace_text(ui, "##Логин", "shop");
  replace_text(ui, "##Пароль", "пароль-16");
  replace_text(ui, "##От кого (email)", "shop@example.com");
  replace_text(ui, "##Имя отправителя", "Магазин «Весна»");
  EXPECT_EQ(app->config.smtp_host, "127.0.0.1");
  EXPECT_EQ(app->config.smtp_port, server.port());
  EXPECT_EQ(app->config.smtp_encryption, "none");
  EXPECT_FALSE(ui.text("пароль-16")) << "the password is never drawn";

  // The test letter goes to the sender's address.
  reveal(ui, "smtp_settings_win", "Отправить тест");
  ASSERT_TRUE(ui.click("Отправить тест"));
  ASSERT_TRUE(frames_until(ui, *fakes.repaints, [&] { return !app->smtp_test_running; }));
  ASSERT_TRUE(app->smtp_test_result);
  ASSERT_TRUE(app->smtp_test_result->ok()) << app->smtp_test_result->error.value_or("");
  ASSERT_EQ(server.messages().size(), 1u);
  EXPECT_EQ(server.messages()[0]["rcpt_tos"], nlohmann::json({"shop@example.com"}));
  EXPECT_EQ(server.messages()[0]["authenticated"], true);

  ASSERT_TRUE(ui.click("Сохранить"));
  ui.frames(1);
  EXPECT_FALSE(app->show_smtp_settings) << "saving closes the window";
  const auto saved = core::AppConfig::load_from_file(data / "config.toml");
  ASSERT_TRUE(saved.ok()) << saved.error().full();
  EXPECT_EQ(saved.value().smtp_host, "127.0.0.1");
  EXPECT_EQ(saved.value().smtp_from_name, "Магазин «Весна»");
  EXPECT_TRUE(ui.text("SMTP · shop@example.com"));

  // Addresses, subject and body in the screen.
  for (const char* address : {"anna@example.com", "boris@example.com"}) {
    ASSERT_TRUE(ui.click("##email_input"));
    ui.type(address);
    ui.press_enter();
  }
  ui.frames(1);
  ASSERT_EQ(app->emails.size(), 2u);
  ASSERT_TRUE(ui.click("##email_subject"));
  ui.type("{Скидки|Новости} недели");
  ASSERT_TRUE(ui.click("##email_html"));
  ui.type("<p>Здравствуйте! Пишет {{email}}</p>");
  ui.frames(1);

  ASSERT_TRUE(ui.click("Отправить"));
  ASSERT_TRUE(app->email_running) << app->last_error.value_or("");
  ASSERT_TRUE(frames_until(ui, *fakes.repaints, [&] { return !app->email_running; })) << "the campaign did not end";
  ui.frames(1);
  EXPECT_FALSE(app->last_error) << *app->last_error;

  // The letters: one per address, after the test letter, from the typed sender.
  const auto got = server.messages();
  ASSERT_EQ(got.size(), 3u);
  for (size_t i = 1; i < 3; ++i) {
    const std::string address = i == 1 ? "anna@example.com" : "boris@example.com";
    SCOPED_TRACE(address);
    EXPECT_EQ(got[i]["rcpt_tos"], nlohmann::json({address}));
    EXPECT_EQ(got[i]["mail_from"], "shop@example.com");
    const std::string subject = got[i]["summary"]["subject"];
    EXPECT_TRUE(subject == "Скидки недели" || subject == "Новости недели") << subject;
    EXPECT_NE(got[i]["summary"].dump().find("Пишет " + address), std::string::npos) << got[i]["summary"].dump();
  }

  // What the screen and the state show afterwards.
  EXPECT_EQ(app->email_status, (std::vector<R>{R::Sent, R::Sent}));
  EXPECT_TRUE(app->failed_emails.empty());
  EXPECT_TRUE(ui.text("Готово · 2 обработано"));
  EXPECT_TRUE(journal_has(*app, "anna@example.com"));
  EXPECT_TRUE(journal_has(*app, "boris@example.com"));

  // The run's files: the report workbook, the engine's success list, the day counter.
  ASSERT_TRUE(app->last_report_path);
  EXPECT_TRUE(fs::exists(*app->last_report_path));
  EXPECT_TRUE(core::path_to_utf8(app->last_report_path->filename()).starts_with("Email_"));
  bool success_list = false;
  for (const auto& e : fs::directory_iterator(data / "Reports"))
    success_list |= core::path_to_utf8(e.path().filename()).starts_with("Email_Успешно_");
  EXPECT_TRUE(success_list);
  EXPECT_EQ(gui::app::today_count(data, gui::app::RunKind::Email, app->now()), 2u);
}

}  // namespace
}  // namespace ostrel::test
