// A run and the runs that continue it are one line of work kept in the data folder: whom it
// reached, left out and has yet to reach outlive the program, a kill, a run of another kind and
// the night. Each case is done as the user does it: the application state over the product's
// loops, closed and built anew over the same folder, killed for real in a child process, and the
// program's own advice followed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/ostrel_app.h"
#include "app/run_engines.h"
#include "core/fs_path.h"
#include "core/phone.h"
#include "core/run_files.h"
#include "core/work_line.h"
#include "support/app/app_fakes.h"
#include "support/app/loop_engines.h"
#include "support/app/mishap_runs.h"
#include "support/files/temp_dir.h"
#include "support/servers/smtp_server.h"
#include "ui/rules/run_controls.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using Tally = std::map<std::string, int>;

const Lines kPhones = {"9001112233", "9004445566", "9007778899", "9001234567", "9009876543"};

// The moment of a day of June 2025 for both the application's clock and the loop's.
struct Moment {
  int day = 14;
  int hour = 10;
  int minute = 30;
};

void set_moment(AppFakes& fakes, LoopEngines& engines, Moment at) {
  fakes.clock->set(local_moment(2025, 6, at.day, at.hour, at.minute, 0));
  engines.pace.set_local_time(core::LocalTime{2025, 6, at.day, at.hour, at.minute, 15});
}

// The application state over the loop at `at`, as a new start finds the folder.
std::unique_ptr<gui::app::OstrelApp> start_at(AppFakes& fakes, const std::shared_ptr<LoopEngines>& engines, Moment at) {
  set_moment(fakes, *engines, at);
  auto app = app_over(fakes, engines);
  app->config.notify_on_finish = false;
  app->config.ban_warning_dismissed = true;
  return app;
}

// Runs what the start left to the worker, then hands its messages to the state.
void run_through(gui::app::OstrelApp& app, AppFakes& fakes) {
  fakes.threads->run();
  app.pump(fakes.ui);
}

// The list started as the user starts it: the message typed, the exclusion file chosen or none.
void start_list(gui::app::OstrelApp& app, AppFakes& fakes, const Lines& phones,
                const std::optional<fs::path>& exclusions) {
  app.set_phones(phones);
  app.message = "Здравствуйте!";
  app.exclusions_enabled = exclusions.has_value();
  if (exclusions) app.exclusions_path = core::path_to_utf8(*exclusions);
  app.request_start_broadcast(fakes.ui);
}

void add_calls(Tally& tally, const Lines& calls) {
  for (const std::string& c : calls) ++tally[c];
}

// Everyone of `phones` got exactly one message, except `refusers`, who got none.
void expect_one_each(const Tally& tally, const Lines& phones, const std::set<std::string>& refusers = {}) {
  for (const std::string& p : phones) {
    const auto it = tally.find(p);
    EXPECT_EQ(it == tally.end() ? 0 : it->second, refusers.contains(p) ? 0 : 1) << p;
  }
}

// The same list started again with `exclusions`, as a notice advises, and run to its end; the
// messages it sent added to `tally`.
void run_as_advised(gui::app::OstrelApp& app, AppFakes& fakes, const LoopEngines& engines, const fs::path& exclusions,
                    Tally& tally) {
  start_list(app, fakes, kPhones, exclusions);
  ASSERT_FALSE(app.last_error) << *app.last_error;
  run_through(app, fakes);
  add_calls(tally, engines.dialogues.calls);
}

// The retry control pressed next morning, the message typed again, and run to its end; the
// messages it sent added to `tally`.
void run_the_rest(gui::app::OstrelApp& app, AppFakes& fakes, const LoopEngines& engines, Tally& tally) {
  app.message = "Здравствуйте!";
  app.retry_failed(fakes.ui);
  ASSERT_FALSE(app.last_error) << *app.last_error;
  run_through(app, fakes);
  add_calls(tally, engines.dialogues.calls);
}

// What a child told of a start killed or ended: each press, and every report by its key.
struct KilledRun {
  Lines pressed;
  Told told;
};

// In a child: tells each send pressed; at press number `kill_at` (0: none) waits to be killed.
std::function<void(const std::string&)> telling_presses(int fd, int kill_at) {
  return [fd, kill_at, presses = 0](const std::string& who) mutable {
    tell(fd, "pressed", who);
    if (++presses == kill_at) {
      tell(fd, "killed", "now");
      wait_for_kill();
    }
  };
}

// Everything the child tells up to its kill, its end, or its word that it had nothing to do;
// the child is killed then.
KilledRun read_until_killed(Child& child) {
  KilledRun out;
  EXPECT_TRUE(child.started());
  while (auto line = child.next_line()) {
    const size_t blank = line->find(' ');
    const std::string key = line->substr(0, blank);
    const std::string value = blank == std::string::npos ? "" : line->substr(blank + 1);
    if (key == "pressed") out.pressed.push_back(value);
    out.told.emplace(key, value);
    if (key == "killed" || key == "ended" || (key == "did" && value == "nothing")) break;
  }
  child.kill();
  return out;
}

// In a child: the state over the loop at `at` runs `act`, telling each press; at press number
// `kill_at` it stops to be killed. The parent gets every press told before the kill.
KilledRun run_killed_at(const fs::path& data, Moment at, int kill_at,
                        const std::function<void(gui::app::OstrelApp&, AppFakes&)>& act) {
  Child child([&](int fd) {
    AppFakes fakes(data);
    auto engines = std::make_shared<LoopEngines>();
    engines->dialogues.on_send = telling_presses(fd, kill_at);
    auto app = start_at(fakes, engines, at);
    tell(fd, "notice", app->last_error.value_or("(none)"));
    act(*app, fakes);
    tell(fd, "error", app->last_error.value_or("(none)"));
    run_through(*app, fakes);
    tell(fd, "ended", "by itself");
  });
  return read_until_killed(child);
}

const std::string kLimitLine =
    "Достигнут дневной лимит 2 — остальное перенесите на завтра: кнопка «Дослать остальным» в строке состояния "
    "отправит только тем, до кого не дошла очередь.";

// A limit of 2 on a list of four: the program is closed for the night; next morning the control
// is there again for the two it did not reach, and pressing it writes to them only.
TEST(WorkLine, TheRestAfterALimitOutlivesTheNightAndReachesOnlyThoseLeft) {
  TempDir dir;
  const fs::path data = dir / "data";
  const Lines phones(kPhones.begin(), kPhones.begin() + 4);
  Tally tally;
  {
    AppFakes fakes(data);
    auto engines = std::make_shared<LoopEngines>();
    auto app = start_at(fakes, engines, {});
    app->config.daily_limit = 2;
    start_list(*app, fakes, phones, std::nullopt);
    ASSERT_FALSE(app->last_error) << *app->last_error;
    run_through(*app, fakes);
    EXPECT_NE(std::find(app->journal.begin(), app->journal.end(), kLimitLine), app->journal.end())
        << ::testing::PrintToString(app->journal);
    add_calls(tally, engines->dialogues.calls);
  }
  AppFakes fakes(data);
  auto engines = std::make_shared<LoopEngines>();
  auto app = start_at(fakes, engines, {15, 9, 0});
  EXPECT_EQ(app->failed_phones, Lines(phones.begin() + 2, phones.end()));
  EXPECT_EQ(gui::ui::statusbar::messenger_retry_text(app->failed_phones.size(), app->failed_phones_not_reached),
            "Дослать остальным · 2");
  ASSERT_NO_FATAL_FAILURE(run_the_rest(*app, fakes, *engines, tally));
  expect_one_each(tally, phones);
  // The rest sent, the line is done: the next start offers nothing.
  EXPECT_TRUE(app->failed_phones.empty());
  app.reset();
  AppFakes later(data);
  auto after = start_at(later, std::make_shared<LoopEngines>(), {15, 12, 0});
  EXPECT_TRUE(after->failed_phones.empty());
  EXPECT_FALSE(fs::exists(core::work_line_path(data, false)));
}

// The same over a real SMTP server: two letters on the first day, the control the next morning
// sends the other two.
TEST(WorkLine, TheRestOfACampaignAfterALimitOutlivesTheNight) {
  SmtpServer server("plain");
  TempDir dir;
  const fs::path data = dir / "data";
  const Lines to = {"anna@example.com", "boris@example.com", "vera@example.com", "gleb@example.com"};
  const auto over_server = [&](AppFakes& fakes, FastPacing& pacing, Moment at) {
    fakes.clock->set(local_moment(2025, 6, at.day, at.hour, at.minute, 0));
    pacing.set_local_time(core::LocalTime{2025, 6, at.day, at.hour, at.minute, 15});
    write_config(data, quiet_config());
    gui::app::ProductEngineDependencies settings;
    settings.email.pacing = &pacing;
    auto services = fakes.services();
    services.engines = gui::app::make_product_run_engines(std::move(settings));
    auto app = gui::app::OstrelApp::create(std::move(services));
    return app;
  };
  const auto account = [&](gui::app::OstrelApp& app, const Lines& list) {
    ready_campaign(app, list);
    use_local_smtp(app, server.port());
  };
  {
    AppFakes fakes(data);
    FastPacing pacing{0};
    auto app = over_server(fakes, pacing, {});
    account(*app, to);
    app->config.email_daily_limit = 2;
    app->start_email_campaign(fakes.ui);
    ASSERT_FALSE(app->last_error) << *app->last_error;
    run_through(*app, fakes);
    ASSERT_EQ(server.messages().size(), 2u);
  }
  AppFakes fakes(data);
  FastPacing pacing{0};
  auto app = over_server(fakes, pacing, {15, 9, 0});
  EXPECT_EQ(app->failed_emails, Lines(to.begin() + 2, to.end()));
  EXPECT_EQ(gui::ui::statusbar::email_retry_text(app->failed_emails.size(), app->failed_emails_not_reached),
            "Дослать остальным · 2");
  // The letter typed again, the list not imported: the control alone carries on.
  account(*app, {});
  app->retry_email_failed(fakes.ui);
  ASSERT_FALSE(app->last_error) << *app->last_error;
  run_through(*app, fakes);
  Tally letters;
  for (const auto& m : server.messages())
    for (const auto& r : m["rcpt_tos"]) ++letters[r.get<std::string>()];
  expect_one_each(letters, to);
  EXPECT_TRUE(app->failed_emails.empty());
}

// A line file that cannot be read is told at the start and kept aside; no rest is offered from it.
TEST(WorkLine, ALineFileThatCannotBeReadIsToldAndKeptAside) {
  TempDir dir;
  const fs::path data = dir / "data";
  fs::create_directories(data);
  const fs::path line = core::work_line_path(data, false);
  write_file(line, "velisto-work-line 1\nperson\tsent\t9001112233\t9001112233\n");
  AppFakes fakes(data);
  auto app = start_at(fakes, std::make_shared<LoopEngines>(), {});
  ASSERT_TRUE(app->last_error);
  EXPECT_TRUE(app->last_error->starts_with("Файл " + core::path_display(line) + " не читается (")) << *app->last_error;
  EXPECT_NE(std::find(app->journal.begin(), app->journal.end(), *app->last_error), app->journal.end());
  EXPECT_TRUE(app->failed_phones.empty());
  EXPECT_EQ(read_all(fs::path(line.string() + ".bak")), "velisto-work-line 1\nperson\tsent\t9001112233\t9001112233\n");
  EXPECT_FALSE(fs::exists(line));
}

// The state over the loop at `at` with the full-number setting as config.toml holds it.
std::unique_ptr<gui::app::OstrelApp> start_in_mode(AppFakes& fakes, const std::shared_ptr<LoopEngines>& engines,
                                                   Moment at, bool full_numbers) {
  set_moment(fakes, *engines, at);
  core::AppConfig config = quiet_config();
  config.vip_full_number_mode = full_numbers;
  write_config(fakes.data_dir, config);
  auto services = fakes.services();
  services.engines = engines;
  auto app = gui::app::OstrelApp::create(std::move(services));
  app->config.notify_on_finish = false;
  app->config.ban_warning_dismissed = true;
  return app;
}

// A list run under a limit of 2 the first day; the next days the user presses the retry control
// while it is there (each start under `then_full`): the messages each got.
Tally limited_then_carried(const fs::path& data, const Lines& list, bool first_full, bool then_full,
                           const std::function<void()>& between = {}) {
  Tally tally;
  {
    AppFakes fakes(data);
    auto engines = std::make_shared<LoopEngines>();
    auto app = start_in_mode(fakes, engines, {}, first_full);
    app->config.daily_limit = 2;
    start_list(*app, fakes, list, std::nullopt);
    EXPECT_FALSE(app->last_error) << *app->last_error;
    run_through(*app, fakes);
    add_calls(tally, engines->dialogues.calls);
  }
  if (between) between();
  for (int day = 15; day < 19; ++day) {
    AppFakes fakes(data);
    auto engines = std::make_shared<LoopEngines>();
    auto app = start_in_mode(fakes, engines, {day, 9, 0}, then_full);
    if (app->failed_phones.empty()) break;
    run_the_rest(*app, fakes, *engines, tally);
  }
  return tally;
}

// The full-number setting changed between the runs of one line, either way: the control sends
// to those the first day did not reach, once each, and then is gone.
TEST(WorkLine, AFullNumberSettingChangedBetweenRunsOfALineNeitherRepeatsNorLosesAnyone) {
  const Lines list = {"+7 900 111-22-33", "8 (900) 444-55-66", "+7 (900) 777-88-99", "8 900 123 45 67"};
  for (const bool first_full : {false, true}) {
    SCOPED_TRACE(first_full ? "full numbers, then not" : "not, then full numbers");
    TempDir dir;
    const fs::path data = dir / "data";
    const Tally tally = limited_then_carried(data, list, first_full, !first_full);
    expect_one_each(tally, list);
    EXPECT_FALSE(fs::exists(core::work_line_path(data, false))) << read_all(core::work_line_path(data, false));
  }
}

// Two spellings of one phone that the full-number setting kept apart are left for the next day,
// when the setting no longer keeps them apart: the phone gets one message, and no control
// offers the second spelling after it.
TEST(WorkLine, TwoSpellingsTheChangedSettingJoinsGetOneMessage) {
  const Lines list = {"+7 900 111-22-33", "8 (900) 444-55-66", "+7 (900) 777-88-99", "8 900 777 88 99"};
  TempDir dir;
  const fs::path data = dir / "data";
  const Tally tally = limited_then_carried(data, list, true, false);
  Tally by_phone;
  for (const auto& [call, count] : tally) by_phone[core::normalize_phone(call, false).value_or(call)] += count;
  EXPECT_EQ(by_phone, (Tally{{"9001112233", 1}, {"9004445566", 1}, {"9007778899", 1}}));
  EXPECT_FALSE(fs::exists(core::work_line_path(data, false))) << read_all(core::work_line_path(data, false));
}

// The setting changed and the carry-over killed at its first press: the notice's file, taken as
// the exclusion file of the same list under the new setting, spares everyone the line reached.
TEST(WorkLine, TheAdviceAfterAKillHoldsUnderAChangedFullNumberSetting) {
  const Lines list = {"+7 900 111-22-33", "8 (900) 444-55-66", "+7 (900) 777-88-99", "8 900 123 45 67"};
  TempDir dir;
  const fs::path data = dir / "data";
  Tally tally;
  {
    AppFakes fakes(data);
    auto engines = std::make_shared<LoopEngines>();
    auto app = start_in_mode(fakes, engines, {}, false);
    app->config.daily_limit = 2;
    start_list(*app, fakes, list, std::nullopt);
    run_through(*app, fakes);
    add_calls(tally, engines->dialogues.calls);
  }
  const KilledRun carried = run_killed_at(data, {15, 9, 0}, 1, [&](gui::app::OstrelApp& app, AppFakes& fakes) {
    app.config.vip_full_number_mode = true;
    app.message = "Здравствуйте!";
    app.retry_failed(fakes.ui);
  });
  ASSERT_TRUE(carried.told.count("killed")) << one(carried.told, "error");
  add_calls(tally, carried.pressed);
  AppFakes fakes(data);
  auto engines = std::make_shared<LoopEngines>();
  auto app = start_in_mode(fakes, engines, {15, 9, 30}, true);
  const auto advised = advised_file(app->last_error);
  ASSERT_TRUE(advised) << app->last_error.value_or("(none)");
  start_list(*app, fakes, list, core::path_from_utf8(*advised));
  ASSERT_FALSE(app->last_error) << *app->last_error;
  run_through(*app, fakes);
  add_calls(tally, engines->dialogues.calls);
  expect_one_each(tally, list);
}

// A hand-edited line whose entry names another person than its recipient: told at the start as
// a line that cannot be read, and no control offers anyone from it.
TEST(WorkLine, ALineEntryThatIsNotItsRecipientIsToldAsDamage) {
  TempDir dir;
  const fs::path data = dir / "data";
  const fs::path path = core::work_line_path(data, false);
  const Tally tally = limited_then_carried(data, kPhones, false, false, [&] {
    std::string text = read_all(path);
    const std::string entry = "\t" + kPhones[2] + "\t" + kPhones[2] + "\n";
    const size_t at = text.find(entry);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, entry.size(), "\t9000000001\t" + kPhones[2] + "\n");
    write_file(path, text);
  });
  // Only the first day sent: the start after the edit offered no one.
  expect_one_each(tally, {kPhones[0], kPhones[1]});
  EXPECT_EQ(tally.size(), 2u) << ::testing::PrintToString(tally);
  AppFakes fakes(data);
  auto app = start_at(fakes, std::make_shared<LoopEngines>(), {19, 9, 0});
  EXPECT_FALSE(app->last_error) << "told twice: " << *app->last_error;
  EXPECT_EQ(read_all(fs::path(path.string() + ".bak")).find("\t9000000001\t" + kPhones[2]) != std::string::npos, true);
}

// The notice of an edited entry, word for word as for a line that cannot be read.
TEST(WorkLine, AnEditedEntryIsToldAsTheUnreadableFileIsTold) {
  TempDir dir;
  const fs::path data = dir / "data";
  fs::create_directories(data);
  const fs::path line = core::work_line_path(data, false);
  write_file(line,
             "velisto-work-line 1\nlabel\tWhatsApp\nstarted\t14.06.2025 10:30\nuser_names\t0\nprogress\t\n"
             "full_numbers\t0\nperson\tdelivered\t9001112233\t+7 900 111-22-33\n"
             "person\tnot_reached\t9001112233\t9004445566\n");
  AppFakes fakes(data);
  auto app = start_at(fakes, std::make_shared<LoopEngines>(), {});
  EXPECT_EQ(app->last_error, "Файл " + core::path_display(line) +
                                 " не читается (получатель «9004445566» записан как «9001112233» — это другой "
                                 "получатель); копия — " +
                                 core::path_display(fs::path(line.string() + ".bak")) +
                                 ". Кому прошлые запуски уже отправили, а кому ещё нет, программа не знает: кнопки "
                                 "«Дослать остальным» не будет. Не запускайте тот же список целиком ещё раз.");
  EXPECT_TRUE(app->failed_phones.empty());
}

// A cut-off run told from its per-send files names only those that are there: with nobody
// refused there is no reject file to name.
TEST(WorkLine, ANoticeNamesOnlyFilesThatExist) {
  TempDir dir;
  const fs::path data = dir / "data";
  const core::RunFiles files = core::run_files(data, core::RunKind::Broadcast, kRunStamp);
  write_file(files.success_lines, "10:30:05 , 9001112233\n");
  write_file(data / "running_broadcast.json",
             "{\"label\": \"WhatsApp\", \"started\": \"14.06.2025 10:30\", \"total\": 3, \"success_lines\": \"" +
                 core::path_to_utf8(files.success_lines) + "\", \"reject_lines\": \"" +
                 core::path_to_utf8(files.reject_lines) + "\"}");
  AppFakes fakes(data);
  auto app = start_at(fakes, std::make_shared<LoopEngines>(), {14, 11, 0});
  EXPECT_EQ(app->last_error,
            "Прошлая рассылка (WhatsApp, начата 14.06.2025 10:30) была прервана: обработано 1 из 3, отправлено 1. Кому "
            "уже отправлено — в файле " +
                core::path_display(files.success_lines) + ". Не запускайте тот же список целиком ещё раз.");
}

// An Avito run between a limited broadcast and the next day leaves the broadcast's rest alone.
TEST(WorkLine, AnAvitoRunBetweenLeavesTheMessengerRestToRetry) {
  TempDir dir;
  const fs::path data = dir / "data";
  const Lines phones(kPhones.begin(), kPhones.begin() + 4);
  Tally tally;
  {
    AppFakes fakes(data);
    auto engines = std::make_shared<LoopEngines>();
    engines->avito_site.pages = {{avito_run::seller("anna", 1)}};
    auto app = start_at(fakes, engines, {});
    app->config.daily_limit = 2;
    start_list(*app, fakes, phones, std::nullopt);
    run_through(*app, fakes);
    ASSERT_EQ(app->failed_phones.size(), 2u);
    app->avito_url = "https://www.avito.ru/moskva/divany";
    app->avito_message = "Здравствуйте";
    app->start_avito(fakes.ui);
    ASSERT_FALSE(app->last_error) << *app->last_error;
    run_through(*app, fakes);
    ASSERT_EQ(engines->avito_site.delivered.size(), 1u);
    EXPECT_EQ(app->failed_phones, Lines(phones.begin() + 2, phones.end())) << "the Avito run took the retry away";
    add_calls(tally, engines->dialogues.calls);
  }
  AppFakes fakes(data);
  auto engines = std::make_shared<LoopEngines>();
  auto app = start_at(fakes, engines, {15, 9, 0});
  ASSERT_EQ(app->failed_phones, Lines(phones.begin() + 2, phones.end()));
  ASSERT_NO_FATAL_FAILURE(run_the_rest(*app, fakes, *engines, tally));
  expect_one_each(tally, phones);
}

// The retry pressed after a restart, its risk warning closed, then pressed with no message typed:
// each time the control is there again for the same rest, and the retry that goes sends to it alone.
TEST(WorkLine, ARetryThatDidNotStartLeavesTheControlForTheRest) {
  TempDir dir;
  const fs::path data = dir / "data";
  const Lines phones(kPhones.begin(), kPhones.begin() + 4);
  const Lines rest(phones.begin() + 2, phones.end());
  Tally tally;
  {
    AppFakes fakes(data);
    auto engines = std::make_shared<LoopEngines>();
    auto app = start_at(fakes, engines, {});
    app->config.daily_limit = 2;
    start_list(*app, fakes, phones, std::nullopt);
    run_through(*app, fakes);
    add_calls(tally, engines->dialogues.calls);
  }
  AppFakes fakes(data);
  auto engines = std::make_shared<LoopEngines>();
  auto app = start_at(fakes, engines, {15, 9, 0});
  ASSERT_EQ(app->failed_phones, rest);
  app->config.ban_warning_dismissed = false;
  app->message = "Здравствуйте!";
  app->retry_failed(fakes.ui);
  ASSERT_TRUE(app->show_ban_warning) << "the risk warning did not open";
  app->show_ban_warning = false;  // its window closed
  app->tick(fakes.ui);
  EXPECT_EQ(app->failed_phones, rest) << "the warning closed took the control away";
  app->config.ban_warning_dismissed = true;
  app->message.clear();
  app->retry_failed(fakes.ui);
  ASSERT_TRUE(app->last_error) << "a retry with no message started";
  ASSERT_FALSE(app->running);
  app->tick(fakes.ui);
  EXPECT_EQ(app->failed_phones, rest) << "the refused start took the control away";
  app->last_error.reset();
  ASSERT_NO_FATAL_FAILURE(run_the_rest(*app, fakes, *engines, tally));
  expect_one_each(tally, phones);
}

// A run with the user's refusers' file is killed after a press; the file the notice names, taken
// as the exclusion file of the same list, spares the refusers as well as everyone reached.
TEST(WorkLine, TheAdviceAfterAKillSparesTheRefusersOfTheRunsOwnExclusionFile) {
  TempDir dir;
  const fs::path data = dir / "data";
  const fs::path refusers = dir.write("отказники.txt", kPhones[1] + "\n" + kPhones[3] + "\n");
  const KilledRun killed = run_killed_at(
      data, {}, 2, [&](gui::app::OstrelApp& app, AppFakes& fakes) { start_list(app, fakes, kPhones, refusers); });
  ASSERT_TRUE(killed.told.count("killed")) << "the child never pressed the second send";
  ASSERT_EQ(killed.pressed, (Lines{kPhones[0], kPhones[2]}));

  AppFakes fakes(data);
  auto engines = std::make_shared<LoopEngines>();
  auto app = start_at(fakes, engines, {14, 11, 0});
  const core::RunFiles files = core::run_files(data, core::RunKind::Broadcast, kRunStamp);
  EXPECT_EQ(app->last_error,
            told_cut_off_broadcast(
                files, "обработано 3 из 5 — отправлено 1, могло уйти 1, отказов 0, не дошла очередь до 2, исключено 1",
                2, 1, 2, Rejects{true}));
  EXPECT_EQ(read_all(files.written_to), kPhones[0] + "\n" + kPhones[1] + "\n" + kPhones[2] + "\n" + kPhones[3] + "\n");
  Tally tally;
  add_calls(tally, killed.pressed);
  ASSERT_NO_FATAL_FAILURE(run_as_advised(*app, fakes, *engines, files.written_to, tally));
  expect_one_each(tally, kPhones, {kPhones[1], kPhones[3]});
}

// A Telegram run of user names and numbers killed after a press: its file names each as the
// exclusion file reads them back, and the same list run with it writes to the others only.
TEST(WorkLine, TheAdviceAfterAKilledTelegramRunReadsBackUserNamesAndNumbers) {
  TempDir dir;
  const fs::path data = dir / "data";
  const Lines list = {"@Ivan_Petrov", "+7 900 444-55-66", "@maria_k", "9007778899"};
  const KilledRun killed = run_killed_at(data, {}, 2, [&](gui::app::OstrelApp& app, AppFakes& fakes) {
    app.messenger = gui::app::Messenger::Telegram;
    start_list(app, fakes, list, std::nullopt);
  });
  ASSERT_TRUE(killed.told.count("killed")) << one(killed.told, "error");
  AppFakes fakes(data);
  auto engines = std::make_shared<LoopEngines>();
  auto app = start_at(fakes, engines, {14, 11, 0});
  const core::RunFiles files = core::run_files(data, core::RunKind::Broadcast, kRunStamp);
  EXPECT_EQ(read_all(files.written_to), "@ivan_petrov\n@Ivan_Petrov\n9004445566\n+7 900 444-55-66\n");
  app->messenger = gui::app::Messenger::Telegram;
  start_list(*app, fakes, list, files.written_to);
  ASSERT_FALSE(app->last_error) << *app->last_error;
  run_through(*app, fakes);
  EXPECT_EQ(engines->dialogues.calls, (Lines{list[2], list[3]}));
}

// The first advised run killed too: the second file still holds the first run's people.
TEST(WorkLine, TheAdviceHoldsAfterTwoKillsInARow) {
  TempDir dir;
  const fs::path data = dir / "data";
  Tally tally;
  const KilledRun first = run_killed_at(
      data, {}, 2, [&](gui::app::OstrelApp& app, AppFakes& fakes) { start_list(app, fakes, kPhones, std::nullopt); });
  ASSERT_TRUE(first.told.count("killed"));
  add_calls(tally, first.pressed);
  const fs::path advised_first = core::run_files(data, core::RunKind::Broadcast, kRunStamp).written_to;

  const KilledRun second = run_killed_at(data, {14, 10, 45}, 2, [&](gui::app::OstrelApp& app, AppFakes& fakes) {
    start_list(app, fakes, kPhones, advised_first);
  });
  ASSERT_TRUE(second.told.count("killed"));
  ASSERT_TRUE(one(second.told, "notice").find(core::path_display(advised_first)) != std::string::npos)
      << one(second.told, "notice");
  add_calls(tally, second.pressed);
  ASSERT_EQ(second.pressed, (Lines{kPhones[2], kPhones[3]}));
  const fs::path advised_second = core::run_files(data, core::RunKind::Broadcast, "14_06_2025_10_45_").written_to;

  AppFakes fakes(data);
  auto engines = std::make_shared<LoopEngines>();
  auto app = start_at(fakes, engines, {14, 11, 0});
  ASSERT_TRUE(app->last_error && app->last_error->find(core::path_display(advised_second)) != std::string::npos)
      << app->last_error.value_or("(none)");
  ASSERT_NO_FATAL_FAILURE(run_as_advised(*app, fakes, *engines, advised_second, tally));
  expect_one_each(tally, kPhones);
}

// The rest carried to the next day and killed midway: the advice then spares the first day's
// people as well as the carry-over's.
TEST(WorkLine, ACarryOverKilledMidwayAdvisesAFileWithTheWholeLine) {
  TempDir dir;
  const fs::path data = dir / "data";
  Tally tally;
  {
    AppFakes fakes(data);
    auto engines = std::make_shared<LoopEngines>();
    auto app = start_at(fakes, engines, {});
    app->config.daily_limit = 2;
    start_list(*app, fakes, kPhones, std::nullopt);
    run_through(*app, fakes);
    add_calls(tally, engines->dialogues.calls);
  }
  const KilledRun carried = run_killed_at(data, {15, 9, 0}, 2, [&](gui::app::OstrelApp& app, AppFakes& fakes) {
    app.message = "Здравствуйте!";
    app.retry_failed(fakes.ui);
  });
  ASSERT_TRUE(carried.told.count("killed")) << "the carry-over never pressed its second send";
  ASSERT_EQ(carried.pressed, (Lines{kPhones[2], kPhones[3]}));
  add_calls(tally, carried.pressed);

  AppFakes fakes(data);
  auto engines = std::make_shared<LoopEngines>();
  auto app = start_at(fakes, engines, {15, 9, 30});
  const core::RunFiles files = core::run_files(data, core::RunKind::Broadcast, "15_06_2025_09_00_");
  EXPECT_EQ(read_all(files.written_to), kPhones[0] + "\n" + kPhones[1] + "\n" + kPhones[2] + "\n" + kPhones[3] + "\n");
  // The control is there for the one still not reached.
  EXPECT_EQ(app->failed_phones, Lines{kPhones[4]});
  ASSERT_NO_FATAL_FAILURE(run_as_advised(*app, fakes, *engines, files.written_to, tally));
  expect_one_each(tally, kPhones);
}

// A limit of 2 on the list with the refusers' file; the next morning the control pressed and the
// run killed at its first press; then the line's file damaged. What the next start says.
struct LostLine {
  Tally tally;
  std::optional<std::string> notice;
  fs::path written_to;
};
LostLine killed_carry_over_with_its_line_lost(const fs::path& data, const fs::path& refusers,
                                              const std::function<void()>& also_lost = {}) {
  LostLine out;
  {
    AppFakes fakes(data);
    auto engines = std::make_shared<LoopEngines>();
    auto app = start_at(fakes, engines, {});
    app->config.daily_limit = 2;
    start_list(*app, fakes, kPhones, refusers);
    run_through(*app, fakes);
    add_calls(out.tally, engines->dialogues.calls);
  }
  const KilledRun carried = run_killed_at(data, {15, 9, 0}, 1, [&](gui::app::OstrelApp& app, AppFakes& fakes) {
    app.message = "Здравствуйте!";
    app.retry_failed(fakes.ui);
  });
  EXPECT_TRUE(carried.told.count("killed")) << "the carry-over never pressed";
  add_calls(out.tally, carried.pressed);
  write_file(core::work_line_path(data, false), "velisto-work-line 1\nперсона\n");
  if (also_lost) also_lost();
  AppFakes fakes(data);
  auto app = start_at(fakes, std::make_shared<LoopEngines>(), {15, 9, 30});
  out.notice = app->last_error;
  out.written_to = core::run_files(data, core::RunKind::Broadcast, "15_06_2025_09_00_").written_to;
  return out;
}

// The line's file lost after a kill: the notice's file still holds everyone the line's runs
// reached and everyone their refusers' file spares, and says which runs it covers; the advice
// followed writes to the one never reached only.
TEST(WorkLine, ALostLineAfterAKillIsToldFromItsRunsOwnLinesAndItsAdviceSendsNobodyTwice) {
  TempDir dir;
  const fs::path data = dir / "data";
  const fs::path refusers = dir.write("отказники.txt", kPhones[4] + "\n");
  LostLine lost = killed_carry_over_with_its_line_lost(data, refusers);
  ASSERT_EQ(lost.tally.size(), 3u) << ::testing::PrintToString(lost.tally);
  ASSERT_TRUE(lost.notice);
  EXPECT_EQ(*lost.notice,
            "Прошлая рассылка (WhatsApp, начата 15.06.2025 09:00) была прервана: обработано 1 из 2 — отправлено 0, "
            "могло уйти 1, отказов 0, не дошла очередь до 1. Файл " +
                core::path_display(core::work_line_path(data, false)) +
                " не читается, но записи хода запусков этого списка целы (запуски 14.06.2025 10:30 и 15.06.2025 "
                "09:00): всех, кому в них писали или могли написать (3), и всех из их файлов исключений (1), "
                "программа собрала в файл " +
                core::path_display(lost.written_to) +
                ": укажите его файлом исключений и запустите тот же список — им повторно не уйдёт. Не запускайте тот "
                "же список целиком ещё раз без этого файла исключений.");
  EXPECT_EQ(read_all(lost.written_to), kPhones[0] + "\n" + kPhones[1] + "\n" + kPhones[2] + "\n" + kPhones[4] + "\n");
  AppFakes fakes(data);
  auto engines = std::make_shared<LoopEngines>();
  auto app = start_at(fakes, engines, {15, 10, 0});
  ASSERT_NO_FATAL_FAILURE(run_as_advised(*app, fakes, *engines, lost.written_to, lost.tally));
  expect_one_each(lost.tally, kPhones, {kPhones[4]});
}

// The line's file lost and the first run's lines gone too: the notice says whom it cannot know
// of and what to do, and promises nothing of its file.
TEST(WorkLine, ALostLineWhoseEarlierRunCannotBeReadSaysWhatItCannotKnow) {
  TempDir dir;
  const fs::path data = dir / "data";
  const fs::path refusers = dir.write("отказники.txt", kPhones[4] + "\n");
  const fs::path first = core::run_files(data, core::RunKind::Broadcast, kRunStamp).progress_lines;
  const LostLine lost = killed_carry_over_with_its_line_lost(data, refusers, [&] {
    fs::remove(first);
    fs::create_directories(first);  // a folder where its lines were: they cannot be read
  });
  ASSERT_TRUE(lost.notice);
  const std::string& notice = *lost.notice;
  EXPECT_NE(notice.find(" не читается, а записи хода прошлых запусков этого списка (14.06.2025 10:30) не читаются: "
                        "кому писали в них, программа не знает. В файле " +
                        core::path_display(lost.written_to) +
                        " — только те, кому писали или могли написать в этом запуске (1), и всех из их файлов "
                        "исключений (1). Прежде чем запускать тот же список, уберите из него всех, кому уже писали: их "
                        "номера — в файлах «Успешно_…» папки " +
                        core::path_display(data / "Reports") + "."),
            std::string::npos)
      << notice;
  EXPECT_EQ(notice.find("повторно не уйдёт"), std::string::npos) << notice;
  EXPECT_FALSE(advised_file(lost.notice)) << notice;
}

// --- Drawn schedules: the user does only what the program says ---

struct Draw;
std::string fmt_story(const Draw& d, const std::string& did, const KilledRun& r);

struct Draw {
  bool email = false;
  Moment at;
  int kill_at = 0;  // 0: no kill
  uint32_t limit = 0;
  bool started = false;
};

std::string fmt_story(const Draw& d, const std::string& did, const KilledRun& r) {
  std::string s = std::to_string(d.at.day) + "/" + std::to_string(d.at.hour) + ":" + std::to_string(d.at.minute) +
                  " limit " + std::to_string(d.limit) + " kill " + std::to_string(d.kill_at) + ": " + did + " [";
  for (const std::string& p : r.pressed) s += p + " ";
  s += "]";
  if (r.told.count("killed")) s += " killed";
  return s;
}

// One start of the program in a child: what the user does is what the program tells him (the
// notice's exclusion file, the retry control, or the list once at first). Tells each press, what
// he did, and stops at press `kill_at` to be killed.
KilledRun one_start(const fs::path& data, const Draw& d, const Lines& list, const fs::path& refusers) {
  Child child([&](int fd) {
    const auto pressed = telling_presses(fd, d.kill_at);
    if (d.email) {
      EmailApp run(data);
      run.fakes.clock->set(local_moment(2025, 6, d.at.day, d.at.hour, d.at.minute, 0));
      run.pacing.set_local_time(core::LocalTime{2025, 6, d.at.day, d.at.hour, d.at.minute, 15});
      run.smtp.on_send = pressed;
      run.create();
      gui::app::OstrelApp& app = *run.app;
      if (!app.failed_emails.empty()) {
        tell(fd, "did", "control");
        ready_campaign(app, {});
        app.config.email_daily_limit = d.limit;
        app.retry_email_failed(run.fakes.ui);
      } else if (!d.started) {
        tell(fd, "did", "start");
        ready_campaign(app, list);
        app.config.email_daily_limit = d.limit;
        app.start_email_campaign(run.fakes.ui);
      } else {
        return tell(fd, "did", "nothing");
      }
      tell(fd, "error", app.last_error.value_or("(none)"));
      run.fakes.threads->run();
      app.pump(run.fakes.ui);
      return tell(fd, "ended", "by itself");
    }
    AppFakes fakes(data);
    auto engines = std::make_shared<LoopEngines>();
    engines->dialogues.on_send = pressed;
    auto app = start_at(fakes, engines, d.at);
    app->config.daily_limit = d.limit;
    if (const auto advised = advised_file(app->last_error)) {
      tell(fd, "did", "advice");
      start_list(*app, fakes, list, core::path_from_utf8(*advised));
    } else if (!app->failed_phones.empty()) {
      tell(fd, "did", "control");
      app->message = "Здравствуйте!";
      app->retry_failed(fakes.ui);
    } else if (!d.started) {
      tell(fd, "did", "start");
      start_list(*app, fakes, list, refusers);
    } else {
      return tell(fd, "did", "nothing");
    }
    tell(fd, "error", app->last_error.value_or("(none)"));
    run_through(*app, fakes);
    tell(fd, "ended", "by itself");
  });
  return read_until_killed(child);
}

// Many drawn schedules of kills after any press, day limits, restarts and next days, for the
// messengers (with a refusers' file) and for e-mail: at the end everyone has one message and no
// refuser has any, and no limited start took its day past the limit.
TEST(WorkLine, DrawnSchedulesOfKillsLimitsAndRestartsLeaveOneMessageEach) {
  constexpr int kSchedules = 12;
  constexpr int kStarts = 40;
  const Lines phones = {"9001112233", "9004445566", "9007778899", "9001234567", "9009876543", "9005554433"};
  const Lines addresses = {"a@example.com", "b@example.com", "c@example.com", "d@example.com", "e@example.com"};
  for (int seed = 1; seed <= kSchedules; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(static_cast<uint32_t>(seed));
    const auto draw = [&rng](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
    TempDir dir;
    const fs::path data = dir / "data";
    Draw d;
    d.email = seed % 2 == 0;
    const Lines& list = d.email ? addresses : phones;
    std::set<std::string> refusers;
    if (!d.email) {
      while (refusers.size() < 2) refusers.insert(phones[draw(static_cast<uint32_t>(phones.size()))]);
    }
    std::string refusers_text;
    for (const std::string& r : refusers) refusers_text += r + "\n";
    const fs::path refusers_file = dir.write("отказники.txt", refusers_text);

    Tally tally;
    std::map<int, uint32_t> pressed_on_day;
    std::vector<std::string> story;
    bool done = false;
    for (int start = 0; start < kStarts && !done; ++start) {
      // Late in a schedule the mishaps stop, so its end comes.
      const bool calm = start >= kStarts / 2;
      if (calm || draw(3) == 0)
        d.at = {d.at.day + 1, 9, 0};
      else
        d.at.minute += 1 + static_cast<int>(draw(20));
      if (d.at.minute >= 60) d.at = {d.at.day, d.at.hour + 1, d.at.minute - 60};
      d.kill_at = calm || draw(2) == 0 ? 0 : 1 + static_cast<int>(draw(3));
      d.limit = calm || draw(2) == 0 ? 0 : 1 + draw(3);
      const KilledRun r = one_start(data, d, list, refusers_file);
      add_calls(tally, r.pressed);
      // A limited start presses only while the day's presses, a killed run's included, are
      // under its limit.
      uint32_t& today = pressed_on_day[d.at.day];
      if (d.limit > 0) {
        EXPECT_LE(today + r.pressed.size(), std::max<size_t>(today, d.limit))
            << "day " << d.at.day << " past its limit of " << d.limit << ": " << ::testing::PrintToString(story);
      }
      today += static_cast<uint32_t>(r.pressed.size());
      const std::string did = one(r.told, "did");
      if (did == "start") d.started = true;
      done = did == "nothing";
      story.push_back(fmt_story(d, did, r));
      ASSERT_NE(did, "(not told)") << "the child told nothing";
    }
    EXPECT_TRUE(done) << "the program still had something to do: " << ::testing::PrintToString(story);
    expect_one_each(tally, list, refusers);
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << ::testing::PrintToString(story);
      return;
    }
  }
}

}  // namespace
}  // namespace ostrel::test
