// Browser runs from a fresh start, the way a person runs them: everything typed and clicked in
// the screens, the real workers and the product's engines in Chromium against the fake
// sites, frames drawn while the run goes on, and what the run leaves checked afterwards:
// the journal, the recipients' statuses, the report workbook, the day counter and history.
// The risk warnings stand before each run and are confirmed as a person would.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/ostrel_app.h"
#include "app/run_output_paths.h"
#include "app_files/avito_ledger_reset.h"
#include "core/avito.h"
#include "core/fs_path.h"
#include "support/app/app_fakes.h"
#include "support/browser/browser_app.h"
#include "support/browser/browser_harness.h"
#include "support/files/temp_dir.h"
#include "support/files/xlsx_readback.h"
#include "support/runs/fast_pacing.h"
#include "support/servers/page_server.h"
#include "support/ui/screen_steps.h"
#include "support/ui/ui_driver.h"
#include "ui/rules/run_controls.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using R = gui::app::RecipientStatus;

// The bar shows a finished run in one of its forms, each with every figure.
bool shows_done(const UiDriver& ui, const gui::ui::statusbar::DoneFigures& figures) {
  const Lines forms = gui::ui::statusbar::messenger_done_texts(figures);
  return std::any_of(forms.begin(), forms.end(), [&](const std::string& form) { return ui.text(form).has_value(); });
}

// The data rows of the report's first sheet (the header left out), as texts.
std::vector<Lines> report_rows(const fs::path& report) {
  const auto book = inspect_xlsx(report);
  std::vector<Lines> out;
  if (book.is_null()) return out;
  const auto& rows = book["sheets"][0]["rows"];
  for (size_t r = 1; r < rows.size(); ++r) {
    Lines cells;
    for (const auto& cell : rows[r]) cells.push_back(cell["v"].is_string() ? cell["v"].get<std::string>() : "");
    out.push_back(std::move(cells));
  }
  return out;
}

class RunsEndToEnd : public ::testing::Test {
 protected:
  // The state over a fresh data folder, engines on `site`.
  void start_app(const PageServer& site) {
    write_browser_broadcast_config(BrowserHarness::get(), data_, [](core::AppConfig& c) {
      c.avito_pause_min = 1;
      c.avito_pause_max = 1;
    });
    pacing_.set_local_time(core::to_local_time(fakes_.clock->now()));  // the loops count under the app's day
    app_ = create_browser_broadcast_app(fakes_, site, pacing_);
    ASSERT_TRUE(app_);
    ui_.frame(*app_, fakes_.ui);
    ui_.frames(1);  // the chip area takes its height from the frame before
  }

  // Clicks the start button, confirms the risk warning that stands before the run, and draws
  // frames until the run has ended.
  void run_to_the_end(const char* confirm) {
    ASSERT_TRUE(ui_.click("Старт рассылки"));
    ui_.frames(1);
    ASSERT_TRUE(app_->show_ban_warning || app_->show_avito_warning) << "a warning stands before the run";
    ASSERT_FALSE(app_->running);
    ASSERT_TRUE(ui_.click(confirm));
    ui_.frames(1);
    ASSERT_FALSE(app_->show_ban_warning || app_->show_avito_warning);
    ASSERT_TRUE(app_->running) << app_->last_error.value_or("");
    ASSERT_TRUE(frames_until(ui_, *fakes_.repaints, [&] { return !app_->running; })) << "the run did not end";
    ui_.frames(1);
    EXPECT_FALSE(app_->last_error) << *app_->last_error;
  }

  TempDir dir_;
  fs::path data_ = dir_ / "data";
  AppFakes fakes_{data_};
  FastPacing pacing_{20};
  std::unique_ptr<gui::app::OstrelApp> app_;
  UiDriver ui_;
};

TEST_F(RunsEndToEnd, WhatsAppBroadcastTypedInTheMessengersScreen) {
  PageServer whatsapp(test_site_dir("whatsapp"));
  whatsapp.set_config({{"login_delay_ms", 300}});
  start_app(whatsapp);

  // Three numbers (the last one unknown to the site) and the message.
  for (const char* typed : {"89000000001", "89000000031", "89000000004"}) {
    ASSERT_TRUE(ui_.click("##phone_input"));
    ui_.type(typed);
    ui_.press_enter();
    ui_.frames(1);
  }
  ASSERT_EQ(app_->phones, (Lines{"+7(900)000-00-01", "+7(900)000-00-31", "+7(900)000-00-04"}));
  ASSERT_TRUE(ui_.click("##message_text"));
  ui_.type("Добрый день! Скидка 10% до пятницы 🎉");
  ui_.frames(1);
  ASSERT_TRUE(ui_.text("3 номера"));
  run_to_the_end("Я ознакомился и готов нести ответственность");

  // The site got the message in the two chats it knows.
  std::map<std::string, Lines> received;
  for (const auto& e : whatsapp.site_events("sent")) received[e.value("key", "")].push_back(e.value("text", ""));
  const Lines text{"Добрый день! Скидка 10% до пятницы 🎉"};
  EXPECT_EQ(received, (std::map<std::string, Lines>{{"9000000001", text}, {"9000000031", text}}));

  // Statuses, the retry button, the status bar and the journal window.
  EXPECT_EQ(app_->phone_status, (std::vector<R>{R::Sent, R::Sent, R::Failed}));
  EXPECT_EQ(app_->failed_phones.size(), 1u);
  EXPECT_TRUE(ui_.has(gui::ui::statusbar::messenger_retry_text(1)) || ui_.has(gui::ui::statusbar::email_retry_text(1)))
      << "the retry button, in its long or short label";
  EXPECT_TRUE(shows_done(ui_, {.delivered = 2, .failed = 1})) << ui_.all_text();
  EXPECT_TRUE(app_->show_journal) << "a broadcast opens the journal";
  EXPECT_TRUE(ui_.text("Журнал"));
  EXPECT_TRUE(journal_has(*app_, "▶ Запуск рассылки…"));
  EXPECT_TRUE(journal_has(*app_, "Отказ "));
  EXPECT_TRUE(journal_has(*app_, "Сохранено: "));
  EXPECT_TRUE(ui_.text("[3/3] +7(900)000-00-04")) << "the journal window shows the run's lines";
  EXPECT_TRUE(ui_.text("Отказ +7(900)000-00-04: Нет в WhatsApp / неверный номер"));

  // The day counter, the report and history.
  EXPECT_EQ(gui::app::today_count(data_, gui::app::RunKind::Broadcast, app_->now()), 2u);
  ASSERT_TRUE(app_->last_report_path);
  const std::vector<Lines> rows = report_rows(*app_->last_report_path);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ((Lines{rows[0][1], rows[1][1], rows[2][1]}), (Lines{"да", "да", "нет"}));
  const auto history = app_->load_history();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].messenger, "WhatsApp");
  EXPECT_EQ((std::vector<uint64_t>{history[0].total, history[0].sent, history[0].failed}),
            (std::vector<uint64_t>{3, 2, 1}));
}

TEST_F(RunsEndToEnd, AvitoRunTypedInTheWebsitesScreen) {
  PageServer avito(test_site_dir("avito"));
  start_app(avito);

  ASSERT_TRUE(ui_.click("Веб сайты"));
  ui_.frames(1);
  // Two pages of two listings each, then a page without any.
  replace_text(ui_, "##avito_url", avito.url("/catalog?login_delay_ms=300&pages=2&per_page=2"));
  ASSERT_TRUE(ui_.click("##avito_message"));
  ui_.type("Здравствуйте! Ещё продаёте?");
  ui_.frames(1);
  EXPECT_TRUE(ui_.text("В журнале: 0 продавцов/объявлений"));
  run_to_the_end("Понимаю, продолжить");

  // Every seller got the message.
  Lines sellers;
  for (const auto& e : avito.site_events("sent")) {
    sellers.push_back(e.value("seller", ""));
    EXPECT_EQ(e.value("text", ""), "Здравствуйте! Ещё продаёте?");
  }
  EXPECT_EQ(sellers, (Lines{"/user/seller_1_1", "/user/seller_1_2", "/user/seller_2_1", "/user/seller_2_2"}));

  // The ledger grew by the four sellers, and the screen says so.
  EXPECT_EQ(app_->avito_contacted_count, 4u);
  const core::ContactedLedger ledger = core::ContactedLedger::load(gui::app_files::avito_ledger_path(data_));
  EXPECT_EQ(ledger.keys.size(), 4u);
  EXPECT_TRUE(ui_.text("В журнале: 4 продавцов/объявлений"));
  EXPECT_TRUE(journal_has(*app_, "Готово. Отправлено сообщений: 4."));

  // The day counter, the report and history.
  EXPECT_EQ(gui::app::today_count(data_, gui::app::RunKind::Avito, app_->now()), 4u);
  ASSERT_TRUE(app_->last_report_path);
  EXPECT_TRUE(core::path_to_utf8(app_->last_report_path->filename()).starts_with("Авито_"));
  EXPECT_EQ(report_rows(*app_->last_report_path).size(), 4u);
  const auto history = app_->load_history();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ((std::vector<uint64_t>{history[0].total, history[0].sent, history[0].failed}),
            (std::vector<uint64_t>{4, 4, 0}));
}

// The messengers bar's figures at the end of a real run: a recipient the exclusion file leaves
// out is neither delivered nor failed, so the bar's failures and the retry button agree.
TEST_F(RunsEndToEnd, ABroadcastWithAnExclusionFileCountsOnlyItsFailures) {
  PageServer whatsapp(test_site_dir("whatsapp"));
  whatsapp.set_config({{"login_delay_ms", 300}});
  start_app(whatsapp);
  const fs::path excluded = dir_ / "отказники.txt";
  {
    std::ofstream out(excluded);
    out << "89000000031\n";
  }
  app_->exclusions_enabled = true;
  app_->exclusions_path = core::path_to_utf8(excluded);

  // Known to the site, left out by the file, unknown to the site.
  for (const char* typed : {"9000000001", "9000000031", "9000000004"}) {
    ASSERT_TRUE(ui_.click("##phone_input"));
    ui_.type(typed);
    ui_.press_enter();
    ui_.frames(1);
  }
  ASSERT_TRUE(ui_.click("##message_text"));
  ui_.type("Добрый день!");
  ui_.frames(1);
  run_to_the_end("Я ознакомился и готов нести ответственность");

  EXPECT_TRUE(journal_has(*app_, "Пропуск +7(900)000-00-31 (в списке исключений)"));
  EXPECT_EQ(app_->failed_phones, Lines{"+7(900)000-00-04"});
  EXPECT_TRUE(shows_done(ui_, {.delivered = 1, .failed = 1, .skipped = 1})) << ui_.all_text();
  EXPECT_TRUE(ui_.has(gui::ui::statusbar::messenger_retry_text(1)) || ui_.has(gui::ui::statusbar::email_retry_text(1)));
}

// An Avito run over sellers the ledger knows from the run before: they are skipped, and the
// messengers bar, which shows the Avito run's figures, counts no error for them.
TEST_F(RunsEndToEnd, AnAvitoRunWithSkippedSellersCountsNoErrors) {
  PageServer avito(test_site_dir("avito"));
  start_app(avito);
  ASSERT_TRUE(ui_.click("Веб сайты"));
  ui_.frames(1);
  ASSERT_TRUE(ui_.click("##avito_message"));
  ui_.type("Здравствуйте! Ещё продаёте?");
  ui_.frames(1);
  // One page first, then the same page and a new one: the first page's two sellers are skipped.
  replace_text(ui_, "##avito_url", avito.url("/catalog?login_delay_ms=300&pages=1&per_page=2"));
  run_to_the_end("Понимаю, продолжить");
  ASSERT_EQ(app_->avito_contacted_count, 2u);
  replace_text(ui_, "##avito_url", avito.url("/catalog?login_delay_ms=300&pages=2&per_page=2"));
  ASSERT_TRUE(ui_.click("Старт рассылки"));
  ui_.frames(1);
  if (app_->show_avito_warning) {
    ASSERT_TRUE(ui_.click("Понимаю, продолжить"));
  }
  ui_.frames(1);
  ASSERT_TRUE(app_->running) << app_->last_error.value_or("");
  ASSERT_TRUE(frames_until(ui_, *fakes_.repaints, [&] { return !app_->running; })) << "the second run did not end";
  ui_.frames(1);
  EXPECT_FALSE(app_->last_error) << *app_->last_error;

  ASSERT_TRUE(app_->last_report_path);
  const std::vector<Lines> rows = report_rows(*app_->last_report_path);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const Lines& r) { return r.back() == "Пропущен — уже писали"; }),
            2);
  EXPECT_EQ(app_->avito_contacted_count, 4u);

  ASSERT_TRUE(ui_.click("Мессенджеры"));
  ui_.frames(2);
  EXPECT_TRUE(ui_.text("Готово · 2 доставлено")) << ui_.all_text();
  EXPECT_FALSE(ui_.text("с ошибкой")) << "a skipped seller is not an error";
}

}  // namespace
}  // namespace ostrel::test
