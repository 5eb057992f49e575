// A campaign sent the way a person sends it: the address list imported from a CSV file through
// the file dialog, subject and body typed, "Отправить" clicked; the product's campaign engine
// delivers the personalised letters to a local SMTP server.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/ostrel_app.h"
#include "app/run_engines.h"
#include "app/thread_spawner.h"
#include "support/app/app_fakes.h"
#include "support/files/temp_dir.h"
#include "support/runs/fast_pacing.h"
#include "support/servers/smtp_server.h"
#include "support/ui/ui_driver.h"

namespace ostrel::gui {
namespace {

using namespace std::chrono_literals;

TEST(EmailCampaignFromTheScreen, ImportTypeAndSendDeliversPersonalisedLetters) {
  test::SmtpServer server("plain");
  test::TempDir dir;
  test::FastPacing pacing(0);
  const auto data = dir.path() / "data";

  core::AppConfig config = test::quiet_config();
  config.smtp_host = "127.0.0.1";
  config.smtp_port = server.port();
  config.smtp_encryption = "none";
  config.smtp_username = "user";
  config.smtp_password = "secret";
  config.smtp_from_email = "sender@example.com";
  config.smtp_from_name = "Велисто";
  config.notify_on_finish = false;
  test::write_config(data, config);

  test::AppFakes fakes(data);
  auto services = fakes.services();
  services.threads = std::make_shared<app::SystemThreadSpawner>();
  app::ProductEngineDependencies settings;
  settings.email.pacing = &pacing;
  services.engines = app::make_product_run_engines(std::move(settings));
  auto app = app::OstrelApp::create(std::move(services));
  app->section = app::Section::Email;

  const auto csv = dir.write("адреса.csv",
                             "Имя,E-mail,Город,Компания\nАнна,anna@example.com,Казань,Ромашка\n"
                             "Борис,boris@example.com,Омск,\"Рога & <Копыта>\"\n");
  fakes.dialogs->answers.push_back({csv});

  test::UiDriver ui;
  ui.frame(*app, fakes.ui);
  ui.frames(1);
  ASSERT_TRUE(ui.text("SMTP · sender@example.com"));
  ASSERT_TRUE(ui.click("Импорт CSV/XLSX"));
  ASSERT_EQ(app->emails.size(), 2u);
  ui.frames(1);
  EXPECT_TRUE(ui.text("{{имя}}"));
  ASSERT_TRUE(ui.click("##email_subject"));
  ui.type("{{имя}}, письмо для вас от {{компания}}");
  ASSERT_TRUE(ui.click("##email_html"));
  ui.type("<p>Здравствуйте, {{имя}}! Город: {{город}}</p><p>{{компания}}</p>");
  ui.frames(1);
  EXPECT_TRUE(ui.text("Анна, письмо для вас"));  // the preview of the first recipient

  ASSERT_TRUE(ui.click("Отправить"));
  ASSERT_TRUE(app->email_running) << app->last_error.value_or("");
  // Frames until the worker's final message has come in (each frame takes in what it sent).
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (app->email_running && std::chrono::steady_clock::now() < deadline) {
    const int repaints = fakes.repaints->now;
    ui.frames(1);
    while (app->email_running && fakes.repaints->now == repaints && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
  }
  ui.frames(1);
  ASSERT_FALSE(app->email_running) << "the campaign did not end";
  EXPECT_FALSE(app->last_error) << *app->last_error;

  const auto got = server.messages();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]["rcpt_tos"], nlohmann::json({"anna@example.com"}));
  EXPECT_EQ(got[0]["summary"]["subject"], "Анна, письмо для вас от Ромашка");
  EXPECT_EQ(got[1]["rcpt_tos"], nlohmann::json({"boris@example.com"}));
  // A list's values go into the HTML as text, into the subject and the plain part as they are.
  EXPECT_EQ(got[1]["summary"]["subject"], "Борис, письмо для вас от Рога & <Копыта>");
  const auto& html = got[1]["summary"]["body"]["parts"][1]["text"];
  ASSERT_TRUE(html.is_string()) << got[1]["summary"].dump();
  EXPECT_NE(html.get<std::string>().find("Здравствуйте, Борис! Город: Омск"), std::string::npos) << html;
  EXPECT_NE(html.get<std::string>().find("<p>Рога &amp; &lt;Копыта&gt;</p>"), std::string::npos) << html;
  const auto& text = got[1]["summary"]["body"]["parts"][0]["text"];
  ASSERT_TRUE(text.is_string()) << got[1]["summary"].dump();
  EXPECT_NE(text.get<std::string>().find("Рога & <Копыта>"), std::string::npos) << text;
  EXPECT_EQ(app->email_status,
            (std::vector<app::RecipientStatus>{app::RecipientStatus::Sent, app::RecipientStatus::Sent}));
}

}  // namespace
}  // namespace ostrel::gui
