// One person, one message, through the whole application: a list imported and typed in other
// spellings, and an exclusion file as another program wrote it, run by the product's engine in
// Chromium against the fake WhatsApp Web and Telegram Web.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "core/fs_path.h"
#include "core/record_outcome.h"
#include "support/app/app_fakes.h"
#include "support/browser/browser_app.h"
#include "support/browser/browser_harness.h"
#include "support/files/temp_dir.h"
#include "support/runs/fast_pacing.h"
#include "support/servers/page_server.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

class NoDrawing final : public gui::app::FrameView {
 public:
  void apply_theme() override {}
  void draw(gui::app::OstrelApp&, const gui::app::UiContext&) override {}
};

// The fake `site` with `config`, and the application state whose `messenger` broadcast of
// "Здравствуйте!" runs through the product's engine in the harness's Chromium against it.
struct SiteRun {
  SiteRun(const std::string& site_name, const gui::automation::Json& config, gui::app::Messenger messenger)
      : site(test_site_dir(site_name)), fakes(written_config(dir / "data")) {
    site.set_config(config);
    app = create_browser_broadcast_app(fakes, site, pacing);
    if (!app) return;
    app->messenger = messenger;
    app->message = "Здравствуйте!";
  }
  static fs::path written_config(const fs::path& data) {
    write_browser_broadcast_config(BrowserHarness::get(), data);
    return data;
  }

  PageServer site;
  TempDir dir;
  AppFakes fakes;
  FastPacing pacing{20};
  std::unique_ptr<gui::app::OstrelApp> app;
};

// Starts the broadcast as the start button and the confirmed warning do, and runs frames until
// it ends.
void run_to_end(gui::app::OstrelApp& app, AppFakes& fakes) {
  app.request_start_broadcast(fakes.ui);
  if (app.show_ban_warning) app.start_broadcast(fakes.ui);
  ASSERT_FALSE(app.last_error) << *app.last_error;
  ASSERT_TRUE(app.running);
  NoDrawing view;
  const auto deadline = std::chrono::steady_clock::now() + 90s;
  while (app.running && std::chrono::steady_clock::now() < deadline) {
    app.update(fakes.ui, view);
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_FALSE(app.running) << "the run did not end in time";
  EXPECT_FALSE(app.last_error) << *app.last_error;
}

// How many messages each chat of the site received.
std::map<std::string, int> sent_per_chat(const PageServer& site) {
  std::map<std::string, int> sent;
  for (const auto& e : site.site_events("sent")) ++sent[e.value("key", "")];
  return sent;
}

bool journal_has(const gui::app::OstrelApp& app, const std::string& line) {
  return std::find(app.journal.begin(), app.journal.end(), line) != app.journal.end();
}

TEST(AppRecipientIdentityBrowserTest, WhatsAppOneMessagePerNumberAndEveryNumberOfAnExcelSheetExcluded) {
  SiteRun run("whatsapp", {{"login_delay_ms", 300}}, gui::app::Messenger::WhatsApp);
  ASSERT_TRUE(run.app);
  auto& [whatsapp, dir, fakes, pacing, app] = run;

  // A .txt list imported, then the same customer typed three more times in other spellings and
  // a neighbour whose number differs in one digit.
  fakes.dialogs->answers = {{dir.write("клиенты.txt", "+7(900)111-22-33\r\n8 900 444-55-66\r\n9005556677\r\n")}};
  app->import_phones(gui::app::PhoneListFile::Text);
  ASSERT_FALSE(app->last_error) << *app->last_error;
  for (const char* typed : {"8 900 111 22 33", "89001112233", "+7 (900) 111-22-33", "+7 (900) 111-22-34"})
    app->add_phone(typed);
  EXPECT_EQ(app->phones, (Lines{"+7(900)111-22-33", "+7(900)444-55-66", "+7(900)555-66-77", "+7 (900) 111-22-34"}));

  // The refusals: a sheet with two phone columns that Excel saved as tab-delimited text.
  app->exclusions_enabled = true;
  app->exclusions_path =
      core::path_to_utf8(dir.write("отказы.txt", "Phone 1\tPhone 2\r\n+7 (900) 555-66-77\t8 900 444 55 66\r\n"));

  run_to_end(*app, fakes);

  EXPECT_EQ(sent_per_chat(whatsapp), (std::map<std::string, int>{{"9001112233", 1}, {"9001112234", 1}}));
  EXPECT_TRUE(whatsapp.site_events("open").size() == 2u) << "the excluded chats are never opened";
  EXPECT_TRUE(journal_has(*app, "Исключено 2 номера по файлу отказы.txt; 1 строка файла без номера"));
  EXPECT_TRUE(journal_has(*app, "Пропуск +7(900)444-55-66 (в списке исключений)"));
  EXPECT_TRUE(journal_has(*app, "Пропуск +7(900)555-66-77 (в списке исключений)"));
  EXPECT_TRUE(app->failed_phones.empty());
}

TEST(AppRecipientIdentityBrowserTest, TelegramOneMessagePerUserNameAndUserNamesExcluded) {
  SiteRun run("telegram", {{"login_delay_ms", 300}, {"switch_ms", 200}, {"resolve_ms", 100}},
              gui::app::Messenger::Telegram);
  ASSERT_TRUE(run.app);
  auto& [telegram, dir, fakes, pacing, app] = run;

  // Telegram user names ignore letter case and the "@"; another name is another person; a link
  // to a user is that user.
  for (const char* typed : {"@Ivan_Petrov", "@ivan_petrov", "ivan_petrov", "ivan_petrov2", "@Durov_Fan", "maria_k2",
                            "+7 900 777-88-99", "https://t.me/Anna_S", "@anna_s"})
    app->add_phone(typed);
  EXPECT_EQ(app->phones, (Lines{"@Ivan_Petrov", "ivan_petrov2", "@Durov_Fan", "maria_k2", "+7 900 777-88-99",
                                "https://t.me/Anna_S"}));

  // The refusals: a number and two user names, one of them as a link.
  app->exclusions_enabled = true;
  app->exclusions_path =
      core::path_to_utf8(dir.write("отказы.txt", "8 900 777 88 99\n@durov_fan\nhttps://t.me/Maria_K2\n"));

  run_to_end(*app, fakes);

  EXPECT_EQ(sent_per_chat(telegram),
            (std::map<std::string, int>{{"@ivan_petrov", 1}, {"@ivan_petrov2", 1}, {"@anna_s", 1}}));
  EXPECT_TRUE(journal_has(*app, "Исключено 3 номера по файлу отказы.txt"));
  for (const char* spared : {"@Durov_Fan", "maria_k2", "+7 900 777-88-99"})
    EXPECT_TRUE(journal_has(*app, std::string("Пропуск ") + spared + " (в списке исключений)")) << spared;
}

}  // namespace
}  // namespace ostrel::test
