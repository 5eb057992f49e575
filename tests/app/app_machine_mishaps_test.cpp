// The mishaps of a real machine, done for real in a child process: a data folder the program may
// not write (a program folder on Windows), a disk that fills in the middle of a run, and a run
// killed in its middle (a crash, a forced restart). The child runs the application state with the
// product's e-mail engine over a scripted SMTP transport; the parent looks at what it told and
// what is on disk afterwards.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/messages.h"
#include "app/ostrel_app.h"
#include "app/run_engines.h"
#include "app_files/history.h"
#include "automation/send_press.h"
#include "core/avito.h"
#include "core/daily.h"
#include "core/fs_path.h"
#include "core/paths.h"
#include "core/run_files.h"
#include "core/send_tally.h"
#include "support/app/app_fakes.h"
#include "support/app/loop_engines.h"
#include "support/app/mishap_runs.h"
#include "support/files/temp_dir.h"
#include "support/processes/forked_child.h"
#include "support/runs/avito_run.h"
#include "support/runs/broadcast_run.h"
#include "support/runs/email_run.h"
#include "support/runs/fast_pacing.h"
#include "support/runs/scripted_random.h"
#include "support/servers/smtp_server.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr uid_t kNobody = 65534;

void tell_state(int fd, const gui::app::OstrelApp& app) {
  tell(fd, "last_error", app.last_error.value_or("(none)"));
  for (const std::string& line : app.journal) tell(fd, "journal", line);
}

// Makes every folder of the tree read-only and lets anyone read it.
void make_read_only(const fs::path& root) {
  ::chmod(root.c_str(), 0555);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    ::chmod(entry.path().c_str(), entry.is_directory() ? 0555 : 0444);
  }
}

void make_writable(const fs::path& root) {
  ::chmod(root.c_str(), 0755);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    ::chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
  }
}

// In the child: gives up root (the folder's modes bind only others); why not, when it cannot.
std::optional<std::string> give_up_root() {
  if (::geteuid() != 0) return std::nullopt;
  if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
      ::setresuid(kNobody, kNobody, kNobody) != 0)
    return "cannot run the child unprivileged (setresuid to 65534 refused)";
  return std::nullopt;
}

TEST(MachineMishaps, ADataFolderThatCannotBeWrittenIsToldAndNoRunStarts) {
  TempDir dir;
  const fs::path data = dir / "data";
  {
    EmailApp first(data);  // the folder as a first start left it, with the settings file
    first.create();
  }
  ::chmod(dir.path().c_str(), 0755);
  make_read_only(data);

  Child child([&](int fd) {
    if (auto why = give_up_root()) return tell(fd, "skip", *why);
    // Where even this user may write, the mishap cannot be made here.
    if (const int probe = ::open((data / "probe").c_str(), O_CREAT | O_WRONLY, 0644); probe >= 0) {
      ::close(probe);
      return tell(fd, "skip", "the read-only folder can still be written (a file system that ignores modes)");
    }
    EmailApp run(data);
    run.create();
    tell(fd, "at_start", run.app->last_error.value_or("(none)"));
    run.ready({"anna@example.com", "boris@example.com"});
    run.app->start_email_campaign(run.fakes.ui);
    tell(fd, "email_refused", run.app->last_error.value_or("(none)"));
    tell(fd, "email_running", run.app->email_running ? "yes" : "no");
    run.app->set_phones({"9001112233", "9004445566"});
    run.app->message = "Здравствуйте!";
    run.app->start_broadcast(run.fakes.ui);
    tell(fd, "broadcast_refused", run.app->last_error.value_or("(none)"));
    tell(fd, "broadcast_running", run.app->running ? "yes" : "no");
    tell(fd, "jobs", std::to_string(run.fakes.threads->jobs.size()));
  });
  ASSERT_TRUE(child.started());
  bool ended_well = false;
  const Told told = child.all_told(ended_well);
  make_writable(data);
  ASSERT_TRUE(ended_well) << "the child did not end by itself";
  if (told.count("skip") != 0) GTEST_SKIP() << one(told, "skip");

  EXPECT_TRUE(one(told, "at_start").starts_with("Папка данных недоступна для записи: " + core::path_display(data)))
      << one(told, "at_start");
  EXPECT_TRUE(one(told, "email_refused").starts_with("Запуск отменён: не удаётся записать в папку данных ("))
      << one(told, "email_refused");
  EXPECT_TRUE(one(told, "broadcast_refused").starts_with("Запуск отменён: не удаётся записать в папку данных ("))
      << one(told, "broadcast_refused");
  EXPECT_EQ(one(told, "email_running"), "no");
  EXPECT_EQ(one(told, "broadcast_running"), "no");
  EXPECT_EQ(one(told, "jobs"), "0");
  // Nothing was written: no counter a later run would trust.
  EXPECT_FALSE(fs::exists(data / "daily_email.toml"));
  EXPECT_FALSE(fs::exists(data / "daily.toml"));
}

TEST(MachineMishaps, ADiskThatFillsMidCampaignStopsItAndEveryOutputSaysWhatHappened) {
  TempDir dir;
  const fs::path data = dir / "data";
  Child child([&](int fd) {
    // A write past the bound fails with EFBIG, as on a full disk, instead of ending the process.
    ::signal(SIGXFSZ, SIG_IGN);
    EmailApp run(data);
    run.create();
    run.ready({"a@example.com", "b@example.com", "c@example.com", "d@example.com"});
    // The disk fills while the second letter goes, which the server refuses; the third goes.
    run.smtp.replies["b@example.com"] = {email_run::fail("RCPT failed: 550 no such user", true)};
    run.smtp.on_send = [](const std::string& to) {
      if (to != "b@example.com") return;
      const rlimit full{0, RLIM_INFINITY};
      (void)::setrlimit(RLIMIT_FSIZE, &full);
    };
    run.run_campaign();
    tell(fd, "sent", std::to_string(run.smtp.sent.size()));
    tell(fd, "running", run.app->email_running ? "yes" : "no");
    tell(fd, "opened", std::to_string(run.fakes.shell->opened.size()));
    tell_state(fd, *run.app);
  });
  ASSERT_TRUE(child.started());
  bool ended_well = false;
  const Told told = child.all_told(ended_well);
  ASSERT_TRUE(ended_well) << "the child did not end by itself";

  const Lines journal = values(told, "journal");
  const std::string journal_text = ::testing::PrintToString(journal);
  // The campaign stopped before the third letter, whose count before the send could not be kept:
  // the day's limit could no longer hold.
  EXPECT_EQ(one(told, "sent"), "1");
  EXPECT_EQ(one(told, "running"), "no");
  EXPECT_TRUE(any_starts_with(
      journal, "Счётчик отправок за день не сохранён (" + core::path_display(data / "daily_email.toml") + ": "))
      << journal_text;
  // Each output says it was not written, none is told as saved.
  EXPECT_TRUE(any_starts_with(journal, "Отчёт XLSX: " + core::path_display(data / "Reports"))) << journal_text;
  EXPECT_TRUE(any_starts_with(journal, "Файл отказов: ")) << journal_text;
  EXPECT_TRUE(any_starts_with(journal, "История рассылок не сохранена: ")) << journal_text;
  EXPECT_FALSE(any_starts_with(journal, "Сохранено")) << journal_text;
  EXPECT_TRUE(one(told, "last_error").starts_with("Отчёт XLSX: ")) << one(told, "last_error");
  EXPECT_EQ(one(told, "opened"), "0") << "a report that was never written was opened";
  // What reached the disk before it filled is there: the first letter's count and line. The
  // refused second letter was counted before it went and could not be taken back on the full
  // disk: the day's count errs toward the limit, never past it.
  EXPECT_EQ(core::DailyCounter::today_count(data / "daily_email.toml", "2025-06-14"), 2u);
  const core::RunFiles files = core::run_files(data, core::RunKind::Email, kRunStamp);
  EXPECT_EQ(read_all(files.success_lines), "a@example.com\n");
}

// A campaign to `to` in a child that tells each letter it hands over and, at the letter to
// `to[last]`, waits to be killed; killed there. The addresses it told, that one last.
// `daily_limit` is the setting's (0: none).
Lines campaign_killed_at(const fs::path& data, const Lines& to, size_t last, uint32_t daily_limit = 0) {
  Child child([&](int fd) {
    EmailApp run(data);
    run.create();
    run.app->config.email_daily_limit = daily_limit;
    run.ready(to);
    run.smtp.on_send = [fd, at = to[last]](const std::string& address) {
      tell(fd, "handed", address);
      if (address == at) wait_for_kill();
    };
    run.run_campaign();
    tell(fd, "ended", "the campaign ended before the kill");
  });
  EXPECT_TRUE(child.started());
  Lines handed = child.lines_starting("handed ", last + 1);
  child.kill();
  return handed;
}

TEST(MachineMishaps, ACampaignKilledMidwayIsToldAtTheNextStartAndLosesNothing) {
  TempDir dir;
  const fs::path data = dir / "data";
  // Two letters have gone when the third is handed over: the parent is told, and kills.
  const Lines to = {"a@example.com", "b@example.com", "c@example.com", "d@example.com"};
  ASSERT_EQ(campaign_killed_at(data, to, 2), Lines(to.begin(), to.begin() + 3))
      << "the child never reached the third letter";

  EmailApp next(data);
  next.create();
  const core::RunFiles files = core::run_files(data, core::RunKind::Email, kRunStamp);
  // The letter handed over at the kill may have gone: it is counted and listed with the two sent.
  const std::string told =
      told_cut_off_campaign(files, "обработано 3 из 4 — отправлено 2, могло уйти 1, отказов 0, не дошла очередь до 1",
                            3, 1, "Дослать остальным");
  EXPECT_EQ(next.app->last_error, told);
  EXPECT_NE(std::find(next.app->journal.begin(), next.app->journal.end(), told), next.app->journal.end());
  // Nothing the killed run did is lost: its sends are counted (the one in flight too), listed
  // and in the history.
  EXPECT_EQ(core::DailyCounter::today_count(data / "daily_email.toml", "2025-06-14"), 3u);
  EXPECT_EQ(read_all(files.success_lines), "a@example.com\nb@example.com\n");
  // The history counts as the notice does: the one that may have gone is no error.
  EXPECT_EQ(gui::app_files::load_history_file(gui::app_files::email_history_path(data)),
            (std::vector<gui::app_files::HistoryEntry>{{"14.06.2025 10:30", "Email", 4, 2, 0,
                                                        core::path_display(files.success_lines), 1, 1, 0,
                                                        core::path_to_utf8(files.progress_lines.filename())}}));
  EXPECT_EQ(read_all(files.written_to), "a@example.com\nb@example.com\nc@example.com\n");
  // Told once: the start after it has nothing to tell.
  EmailApp after(data);
  after.create();
  EXPECT_FALSE(after.app->last_error) << *after.app->last_error;
}

// The broadcast of `phones` by the application state over LoopEngines, started and run here.
// `daily_limit` is the setting's (0: none).
void run_broadcast_here(AppFakes& fakes, std::shared_ptr<LoopEngines> engines, const std::vector<std::string>& phones,
                        const std::optional<fs::path>& exclusions, uint32_t daily_limit = 0) {
  auto app = app_over(fakes, std::move(engines));
  app->config.daily_limit = daily_limit;
  app->set_phones(phones);
  app->message = "Здравствуйте!";
  app->config.notify_on_finish = false;
  if (exclusions) {
    app->exclusions_enabled = true;
    app->exclusions_path = core::path_to_utf8(*exclusions);
  }
  app->start_broadcast(fakes.ui);
  ASSERT_FALSE(app->last_error) << *app->last_error;
  fakes.threads->run();
  app->pump(fakes.ui);
}

// A broadcast of `phones` in a child that tells each press and, at the press for `phones[last]`,
// waits to be killed; killed there. The presses it told, that one last. `arrange` scripts the
// loop before the run.
Lines broadcast_killed_at(const fs::path& data, const Lines& phones, size_t last, uint32_t daily_limit = 0,
                          const std::function<void(LoopEngines&)>& arrange = {}) {
  Child child([&](int fd) {
    AppFakes fakes(data);
    auto engines = std::make_shared<LoopEngines>();
    if (arrange) arrange(*engines);
    engines->dialogues.on_send = [fd, at = phones[last]](const std::string& phone) {
      tell(fd, "pressed", phone);
      if (phone == at) wait_for_kill();
    };
    run_broadcast_here(fakes, engines, phones, std::nullopt, daily_limit);
    tell(fd, "ended", "the broadcast ended before the kill");
  });
  EXPECT_TRUE(child.started());
  Lines pressed = child.lines_starting("pressed ", last + 1);
  child.kill();
  return pressed;
}

TEST(MachineMishaps, ABroadcastKilledMidwayIsToldAtTheNextStartAndLosesNothing) {
  TempDir dir;
  const fs::path data = dir / "data";
  const std::vector<std::string> phones = {"9001112233", "9004445566", "9007778899", "9001234567"};
  // Two messages have gone when the third chat is opened: the parent is told, and kills.
  ASSERT_EQ(broadcast_killed_at(data, phones, 2), Lines(phones.begin(), phones.begin() + 3))
      << "the child never reached the third recipient";

  AppFakes fakes(data);
  auto next = fakes.create();
  const core::RunFiles files = core::run_files(data, core::RunKind::Broadcast, kRunStamp);
  const std::string told = told_cut_off_broadcast(
      files, "обработано 3 из 4 — отправлено 2, могло уйти 1, отказов 0, не дошла очередь до 1", 3, 1);
  EXPECT_EQ(next->last_error, told);
  EXPECT_EQ(next->journal, std::vector<std::string>{told});
  // Nothing the killed run did is lost: its sends are counted (the one in flight too), listed
  // and in the history.
  EXPECT_EQ(core::DailyCounter::today_count(data / "daily.toml", "2025-06-14"), 3u);
  const std::string sent_lines = read_all(files.success_lines);
  EXPECT_NE(sent_lines.find(" , " + phones[0] + "\n"), std::string::npos) << sent_lines;
  EXPECT_NE(sent_lines.find(" , " + phones[1] + "\n"), std::string::npos) << sent_lines;
  EXPECT_EQ(std::count(sent_lines.begin(), sent_lines.end(), '\n'), 2) << sent_lines;
  EXPECT_EQ(gui::app_files::load_history_file(gui::app_files::history_path(data)),
            (std::vector<gui::app_files::HistoryEntry>{{"14.06.2025 10:30", "WhatsApp", 4, 2, 0,
                                                        core::path_display(files.success_lines), 1, 1, 0,
                                                        core::path_to_utf8(files.progress_lines.filename())}}));
}

// Killed right after the third press, the second unconfirmed: the notice counts the two that
// may have gone, and its file, taken as the exclusion file of the same list, spares all three.
TEST(MachineMishaps, ABroadcastKilledAfterAPressIsToldWholeAndItsAdviceSendsToNoOneTwice) {
  TempDir dir;
  const fs::path data = dir / "data";
  const std::vector<std::string> phones = {"9001112233", "9004445566", "9007778899", "9001234567", "9009876543"};
  // The third message is pressed: the parent is told, and kills before its outcome is known.
  const Lines pressed = broadcast_killed_at(data, phones, 2, 0, [&](LoopEngines& engines) {
    engines.dialogues.script[phones[1]] = {
        gui::automation::SendOutcome::unconfirmed(std::string(gui::automation::kSendNotConfirmed))};
  });
  ASSERT_EQ(pressed.size(), 3u) << "the child never pressed the third send";
  ASSERT_EQ(pressed, Lines(phones.begin(), phones.begin() + 3));

  AppFakes fakes(data);
  auto next = fakes.create();
  const core::RunFiles files = core::run_files(data, core::RunKind::Broadcast, kRunStamp);
  const std::string told = told_cut_off_broadcast(
      files, "обработано 3 из 5 — отправлено 1, могло уйти 2, отказов 0, не дошла очередь до 2", 3, 2);
  EXPECT_EQ(next->last_error, told);
  EXPECT_EQ(read_all(files.written_to), phones[0] + "\n" + phones[1] + "\n" + phones[2] + "\n");
  // The unconfirmed one is no refusal: the reject file, whose numbers may be sent to again, lacks it.
  EXPECT_EQ(read_all(files.reject_lines), "");
  EXPECT_EQ(gui::app_files::load_history_file(gui::app_files::history_path(data)),
            (std::vector<gui::app_files::HistoryEntry>{{"14.06.2025 10:30", "WhatsApp", 5, 1, 0,
                                                        core::path_display(files.success_lines), 2, 2, 0,
                                                        core::path_to_utf8(files.progress_lines.filename())}}));
  next.reset();

  // The advice followed: the same list again, that file as the exclusion file.
  AppFakes again(data);
  auto engines = std::make_shared<LoopEngines>();
  run_broadcast_here(again, engines, phones, files.written_to);
  std::map<std::string, int> messages;
  for (const std::string& phone : pressed) ++messages[phone];
  for (const std::string& phone : engines->dialogues.calls) ++messages[phone];
  for (const std::string& phone : phones) EXPECT_EQ(messages[phone], 1) << phone;
}

// A campaign killed while the server holds the end of a letter it has stored: that address is
// among those the letter may have reached, the refused one is not, the rest were not reached.
TEST(MachineMishaps, ACampaignKilledMidLetterIsToldWholeAndListsTheLetterInFlight) {
  SmtpServer server("stalldata");
  TempDir dir;
  const fs::path data = dir / "data";
  Child child([&](int fd) {
    AppFakes fakes(data);
    write_config(data, quiet_config());
    FastPacing pacing;
    pacing.set_local_time(core::LocalTime{2025, 6, 14, 10, 30, 15});
    gui::app::ProductEngineDependencies settings;
    settings.email.pacing = &pacing;
    auto services = fakes.services();
    services.engines = gui::app::make_product_run_engines(std::move(settings));
    auto app = gui::app::OstrelApp::create(std::move(services));
    ready_campaign(*app, {"reject550@example.org", "b@example.com", "c@example.com", "d@example.com"});
    use_local_smtp(*app, server.port());
    app->start_email_campaign(fakes.ui);
    tell(fd, "started", app->last_error.value_or("yes"));
    fakes.threads->run();
    tell(fd, "ended", "the campaign ended before the kill");
  });
  ASSERT_TRUE(child.started());
  ASSERT_EQ(child.next_line(), std::optional<std::string>("started yes"));
  ASSERT_TRUE(server.wait_for_mark("data")) << "the server never stored the second letter";
  child.kill();
  ASSERT_EQ(server.messages().size(), 1u);

  AppFakes fakes(data);
  auto next = fakes.create();
  const core::RunFiles files = core::run_files(data, core::RunKind::Email, kRunStamp);
  const std::string told =
      told_cut_off_campaign(files, "обработано 2 из 4 — отправлено 0, могло уйти 1, отказов 1, не дошла очередь до 2",
                            1, 3, "Повторить и дослать", Rejects{true});
  EXPECT_EQ(next->last_error, told);
  EXPECT_EQ(read_all(files.written_to), "b@example.com\n");
  EXPECT_EQ(gui::app_files::load_history_file(gui::app_files::email_history_path(data)),
            (std::vector<gui::app_files::HistoryEntry>{{"14.06.2025 10:30", "Email", 4, 0, 1,
                                                        core::path_display(files.success_lines), 1, 2, 0,
                                                        core::path_to_utf8(files.progress_lines.filename())}}));
}

// An Avito run of the application state over LoopEngines, started as the user starts it and run
// here. `daily_limit` is the setting's (0: none).
void run_avito_here(AppFakes& fakes, std::shared_ptr<LoopEngines> engines, uint32_t daily_limit = 0) {
  auto app = app_over(fakes, std::move(engines));
  app->config.avito_daily_limit = daily_limit;
  app->avito_url = "https://www.avito.ru/moskva/divany";
  app->avito_message = "Здравствуйте";
  app->avito_dedup = true;
  app->config.notify_on_finish = false;
  app->start_avito(fakes.ui);
  ASSERT_FALSE(app->last_error) << *app->last_error;
  fakes.threads->run();
  app->pump(fakes.ui);
}

// An Avito run over `sellers` in a child that tells each card it writes to and, at the card of
// `sellers[last]`, waits to be killed; killed there. The cards it told, that one last.
Lines avito_killed_at(const fs::path& data, const std::vector<avito_run::Card>& sellers, size_t last,
                      uint32_t daily_limit = 0) {
  Child child([&](int fd) {
    AppFakes fakes(data);
    auto engines = std::make_shared<LoopEngines>();
    engines->avito_site.pages = {sellers};
    engines->avito_site.on_deliver = [fd, at = *sellers[last].listing](const avito_run::Delivery& d) {
      tell(fd, "wrote", d.card);
      if (d.card == at) wait_for_kill();
    };
    run_avito_here(fakes, engines, daily_limit);
    tell(fd, "ended", "the Avito run ended before the kill");
  });
  EXPECT_TRUE(child.started());
  Lines wrote = child.lines_starting("wrote ", last + 1);
  child.kill();
  return wrote;
}

// An Avito run killed while a message goes to a seller: the seller is in the ledger, so the
// next run, started as the user starts it, does not write to them again.
TEST(MachineMishaps, AnAvitoRunKilledMidWriteNeverWritesToThatSellerAgain) {
  TempDir dir;
  const fs::path data = dir / "data";
  const std::vector<avito_run::Card> sellers = {avito_run::seller("anna", 1), avito_run::seller("boris", 2),
                                                avito_run::seller("vera", 3)};
  // The second seller's message reaches the page; the parent is told and kills before the
  // write has returned.
  ASSERT_EQ(avito_killed_at(data, sellers, 1), (Lines{"/moskva/divany/item_1", "/moskva/divany/item_2"}))
      << "the child never wrote to the second seller";

  EXPECT_TRUE(core::ContactedLedger::load(core::contacted_ledger_path(data)).contains("/user/boris"))
      << "the seller in flight at the kill is not in the ledger";
  AppFakes fakes(data);
  auto engines = std::make_shared<LoopEngines>();
  engines->avito_site.pages = {sellers};
  run_avito_here(fakes, engines);
  // Only the seller the killed run never reached is written to.
  EXPECT_EQ(engines->avito_site.delivered,
            (std::vector<avito_run::Delivery>{{"/moskva/divany/item_3", "Здравствуйте", "button"}}));
}

// An Avito day limit of 2, four sellers, killed while the second message is written; the run
// started again the same day: the message in flight counts on the day it was written, so the
// day holds two.
TEST(MachineMishaps, AnAvitoRunKilledMidWriteAndStartedAgainWritesNoMoreThanTheDaysLimit) {
  TempDir dir;
  const fs::path data = dir / "data";
  const std::vector<avito_run::Card> sellers = {avito_run::seller("anna", 1), avito_run::seller("boris", 2),
                                                avito_run::seller("vera", 3), avito_run::seller("gleb", 4)};
  constexpr uint32_t kLimit = 2;
  const Lines wrote = avito_killed_at(data, sellers, 1, kLimit);
  ASSERT_EQ(wrote.size(), 2u) << "the child never wrote to the second seller";
  ASSERT_EQ(wrote, (Lines{"/moskva/divany/item_1", "/moskva/divany/item_2"}));
  const fs::path counter = data / std::string(core::kAvitoCounterFile);
  EXPECT_EQ(core::DailyCounter::today_count(counter, "2025-06-14"), kLimit) << "the message in flight is not counted";

  AppFakes again(data);
  auto engines = std::make_shared<LoopEngines>();
  engines->avito_site.pages = {sellers};
  run_avito_here(again, engines, kLimit);
  Lines then;
  for (const avito_run::Delivery& d : engines->avito_site.delivered) then.push_back(d.card);
  EXPECT_LE(wrote.size() + then.size(), kLimit) << "then wrote to: " << ::testing::PrintToString(then);
  EXPECT_EQ(core::DailyCounter::today_count(counter, "2025-06-14"), kLimit);
}

// A limit of 4, five numbers, killed while the third message is pressed; the advice followed the
// same day: the message in flight counts on the day it was pressed, so the day holds four.
TEST(MachineMishaps, ABroadcastKilledMidSendAndRerunAsAdvisedSendsNoMoreThanTheDaysLimit) {
  TempDir dir;
  const fs::path data = dir / "data";
  const std::vector<std::string> phones = {"9001112233", "9004445566", "9007778899", "9001234567", "9009876543"};
  constexpr uint32_t kLimit = 4;
  const Lines pressed = broadcast_killed_at(data, phones, 2, kLimit);
  ASSERT_EQ(pressed.size(), 3u) << "the child never pressed the third send";

  AppFakes again(data);
  auto engines = std::make_shared<LoopEngines>();
  const core::RunFiles files = core::run_files(data, core::RunKind::Broadcast, kRunStamp);
  run_broadcast_here(again, engines, phones, files.written_to, kLimit);
  const size_t messages = pressed.size() + engines->dialogues.calls.size();
  EXPECT_LE(messages, kLimit) << "sent: " << ::testing::PrintToString(pressed) << " then "
                              << ::testing::PrintToString(engines->dialogues.calls);
  EXPECT_EQ(engines->dialogues.calls, Lines{phones[3]});
  EXPECT_EQ(core::DailyCounter::today_count(data / "daily.toml", "2025-06-14"), kLimit);
}

// A limit of 2, four addresses, killed while the second letter is handed over; the advice
// followed the same day (the addresses of the file it names taken out of the list): no third letter.
TEST(MachineMishaps, ACampaignKilledMidLetterAndRerunAsAdvisedSendsNoMoreThanTheDaysLimit) {
  TempDir dir;
  const fs::path data = dir / "data";
  const Lines to = {"a@example.com", "b@example.com", "c@example.com", "d@example.com"};
  constexpr uint32_t kLimit = 2;
  const Lines handed = campaign_killed_at(data, to, 1, kLimit);
  ASSERT_EQ(handed.size(), 2u) << "the child never handed over the second letter";

  EmailApp next(data);
  next.create();
  const core::RunFiles files = core::run_files(data, core::RunKind::Email, kRunStamp);
  const std::string written = read_all(files.written_to);
  std::vector<std::string> rest;
  for (const std::string& address : to)
    if (written.find(address + "\n") == std::string::npos) rest.push_back(address);
  ASSERT_EQ(rest, (std::vector<std::string>{"c@example.com", "d@example.com"})) << written;
  next.app->config.email_daily_limit = kLimit;
  next.ready(rest);
  next.run_campaign();
  EXPECT_LE(handed.size() + next.smtp.sent.size(), kLimit) << "then sent: " << ::testing::PrintToString(next.smtp.sent);
  EXPECT_EQ(core::DailyCounter::today_count(data / "daily_email.toml", "2025-06-14"), kLimit);
}

}  // namespace
}  // namespace ostrel::test
