// One messenger broadcast through the whole application: the start button's path, a real
// worker thread, provisioning that finds the driver already listening, the /status check,
// the product's engine in Chromium against the fake WhatsApp Web, and the end-of-run files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "app/run_engines.h"
#include "app/thread_spawner.h"
#include "automation/browser_session.h"
#include "core/daily.h"
#include "core/fs_path.h"
#include "core/run_files.h"
#include "core/utf8.h"
#include "support/app/app_fakes.h"
#include "support/browser/browser_app.h"
#include "support/browser/browser_harness.h"
#include "support/files/temp_dir.h"
#include "support/files/xlsx_readback.h"
#include "support/runs/fast_pacing.h"
#include "support/runs/scripted_random.h"
#include "support/servers/http_fetch.h"
#include "support/servers/page_server.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using R = gui::app::RecipientStatus;

class NoDrawing final : public gui::app::FrameView {
 public:
  void apply_theme() override {}
  void draw(gui::app::OstrelApp&, const gui::app::UiContext&) override {}
};

std::string u8(const fs::path& p) { return core::path_to_utf8(p); }

// The one file in `folder` whose name starts with `prefix`.
std::optional<fs::path> only_file(const fs::path& folder, std::string_view prefix) {
  std::optional<fs::path> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (!u8(e.path().filename()).starts_with(prefix)) continue;
    if (found) return std::nullopt;
    found = e.path();
  }
  return found;
}

TEST(AppBroadcastBrowserTest, AStartedBroadcastRunsThroughTheRealPathAndLeavesItsFiles) {
  BrowserHarness& harness = BrowserHarness::get();
  PageServer whatsapp(test_site_dir("whatsapp"));
  whatsapp.set_config({{"login_delay_ms", 300}});

  TempDir dir;
  const fs::path data = dir / "data";
  write_browser_broadcast_config(harness, data);

  AppFakes fakes(data);
  // Two groups of variants per recipient: one draw each, in order.
  auto random = std::make_shared<ScriptedRandom>(std::vector<uint64_t>{0, 1, 1, 0, 1, 1});
  fakes.random = random;
  FastPacing pacing(20);
  pacing.set_local_time(core::LocalTime{2025, 6, 14, 10, 30, 0});  // the application clock's day
  auto app = create_browser_broadcast_app(fakes, whatsapp, pacing);
  ASSERT_TRUE(app);

  app->messenger = gui::app::Messenger::WhatsApp;
  app->message = "{Привет|Здравствуйте}, {друг|коллега}!";
  app->set_phones({"79000000001", "79000000031", "79000000004"});

  app->request_start_broadcast(fakes.ui);
  ASSERT_TRUE(app->show_ban_warning) << "three recipients: the risk warning opens";
  ASSERT_FALSE(app->running);
  app->start_broadcast(fakes.ui);  // the warning confirmed
  ASSERT_FALSE(app->last_error) << *app->last_error;
  ASSERT_TRUE(app->running);
  EXPECT_EQ(app->phone_status, (std::vector<R>{R::InProgress, R::InProgress, R::InProgress}));

  NoDrawing view;
  const auto deadline = std::chrono::steady_clock::now() + 45s;
  while (app->running && std::chrono::steady_clock::now() < deadline) {
    app->update(fakes.ui, view);
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_FALSE(app->running) << "the run did not end in time";
  EXPECT_FALSE(app->last_error) << *app->last_error;

  // The texts as each recipient's variants resolved.
  std::map<std::string, Lines> received;
  for (const auto& e : whatsapp.site_events("sent")) received[e.value("key", "")].push_back(e.value("text", ""));
  EXPECT_EQ(received, (std::map<std::string, Lines>{{"9000000001", {"Привет, коллега!"}},
                                                    {"9000000031", {"Здравствуйте, друг!"}}}));
  // Each chat was opened once, with that recipient's own text in the address.
  std::map<std::string, Lines> opened;
  for (const auto& e : whatsapp.site_events("open")) opened[e.value("key", "")].push_back(e.value("text", ""));
  EXPECT_EQ(opened, (std::map<std::string, Lines>{{"9000000001", {"Привет, коллега!"}},
                                                  {"9000000031", {"Здравствуйте, друг!"}},
                                                  {"9000000004", {"Здравствуйте, коллега!"}}}));
  EXPECT_EQ(whatsapp.site_events("ok_click").size(), 1u) << "the invalid number's popup was dismissed";
  EXPECT_EQ(random->asked, (std::vector<uint64_t>{2, 2, 2, 2, 2, 2}));

  // Statuses and the retry list.
  EXPECT_EQ(app->phone_status, (std::vector<R>{R::Sent, R::Sent, R::Failed}));
  EXPECT_EQ(app->failed_phones, Lines{"79000000004"});

  // The day's counter, counted by the loop as each message went, under its clock's day.
  EXPECT_EQ(core::DailyCounter::today_count(data / "daily.toml", "2025-06-14"), 2u);

  // The report workbook: a header and one row per recipient.
  const fs::path report = data / core::path_from_utf8("Reports/Рассылка_14_06_2025_10_30.xlsx");
  ASSERT_TRUE(fs::exists(report));
  EXPECT_EQ(app->last_report_path, report);
  const auto book = inspect_xlsx(report);
  ASSERT_FALSE(book.is_null());
  const auto& rows = book["sheets"][0]["rows"];
  ASSERT_EQ(rows.size(), 4u) << rows.dump();
  const auto cell = [&](size_t row, size_t column) {
    const auto& v = rows[row][column]["v"];
    return v.is_null() ? std::string() : v.get<std::string>();
  };
  EXPECT_EQ((Lines{cell(0, 0), cell(0, 1), cell(0, 3)}), (Lines{"Номер", "Отправлено", "Комментарий"}));
  const std::vector<Lines> expected_rows = {
      {"79000000001", "да", ""}, {"79000000031", "да", ""}, {"79000000004", "нет", "Нет в WhatsApp / неверный номер"}};
  for (size_t i = 0; i < expected_rows.size(); ++i) {
    EXPECT_EQ((Lines{cell(i + 1, 0), cell(i + 1, 1), cell(i + 1, 3)}), expected_rows[i]) << "row " << i + 1;
    EXPECT_EQ(cell(i + 1, 2).size(), 8u) << "a time of day: " << cell(i + 1, 2);
  }

  // The reject list holds the number the site does not know.
  const fs::path reject = data / core::path_from_utf8("Reject/Отказы_Рассылка_14_06_2025_10_30.txt");
  EXPECT_EQ(read_all(reject), "79000000004\n");
  // The engine's own per-run files, named with the launch stamp.
  const auto success_file = only_file(data / "Reports", "Успешно_14_06_2025_10_30_");
  ASSERT_TRUE(success_file);
  const std::string successes = read_all(*success_file);
  EXPECT_NE(successes.find("79000000001"), std::string::npos) << successes;
  EXPECT_NE(successes.find("79000000031"), std::string::npos) << successes;
  EXPECT_EQ(successes.find("79000000004"), std::string::npos) << successes;
  const auto engine_reject = only_file(data / "Reject", "Отказы_14_06_2025_10_30_");
  ASSERT_TRUE(engine_reject);
  EXPECT_NE(read_all(*engine_reject).find("79000000004"), std::string::npos);

  // History: one entry with the counts and the report, of this run.
  EXPECT_EQ(
      app->load_history(),
      (std::vector<gui::app_files::HistoryEntry>{
          {"14.06.2025 10:30", "WhatsApp", 3, 2, 1, u8(report), 0, 0, 0,
           core::path_to_utf8(
               core::run_files(data, core::RunKind::Broadcast, "14_06_2025_10_30_").progress_lines.filename())}}));
  EXPECT_EQ(fakes.shell->opened, Lines{u8(report)});

  // The journal, line for line: start, provisioning, /status (the driver's answer cut to its
  // first 120 characters), the engine's session, login, recipients and pauses, the outputs.
  const HttpReply answer = http_fetch("GET", harness.driver_url() + "/status");
  ASSERT_EQ(answer.status, 200) << answer.error;
  const std::string port = std::to_string(harness.driver_port());
  EXPECT_EQ(app->journal, (Lines{
                              "▶ Запуск рассылки…",
                              "[перед рассылкой] Порт " + port + " уже занят — считаем, что драйвер уже запущен.",
                              "Проверка WebDriver (/status)…",
                              "WebDriver готов: " + core::first_chars(answer.body, 120),
                              *gui::automation::broadcast_session_texts().before_open,
                              "Сессия WebDriver создана, браузер под контролем.",
                              "WhatsApp Web: сессия активна (список чатов найден).",
                              "[1/3] 79000000001",
                              "Отправлено: 79000000001",
                              "Пауза 1 с…",
                              "[2/3] 79000000031",
                              "Отправлено: 79000000031",
                              "Пауза 1 с…",
                              "[3/3] 79000000004",
                              "Отказ 79000000004: Нет в WhatsApp / неверный номер",
                              "Пауза 1 с…",
                              "Сохранено: " + u8(report) + " и " + u8(reject),
                          }));

  // The worker's 800 ms wait went through the pacing, before any wait of the engine.
  const auto sleeps = pacing.sleeps();
  ASSERT_FALSE(sleeps.empty());
  EXPECT_EQ(sleeps.front(), 800ms);
  // The start-up bootstrap was only recorded.
  EXPECT_EQ(fakes.jobs->bootstraps.size(), 1u);
}

}  // namespace
}  // namespace ostrel::test
