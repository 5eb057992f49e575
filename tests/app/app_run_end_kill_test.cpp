// A run killed for real at each step of its end, messengers over the product's loop and e-mail
// over a real SMTP server: the next start tells the run as cut off (whom it reached, which of the
// end's files were saved, whoever is left through the retry control, also when nobody is), the
// history holds the run once, and the user who then does only what the program says sends
// nobody a second message.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ostrel_app.h"
#include "app/run_engines.h"
#include "app/run_steps.h"
#include "app_files/history.h"
#include "core/fs_path.h"
#include "core/work_line.h"
#include "support/app/app_fakes.h"
#include "support/app/loop_engines.h"
#include "support/app/mishap_runs.h"
#include "support/files/temp_dir.h"
#include "support/servers/smtp_server.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;
using gui::app::RunEndStep;
using Lines = std::vector<std::string>;
using Tally = std::map<std::string, int>;

struct Step {
  RunEndStep step;
  const char* name;
};
constexpr Step kSteps[] = {
    {RunEndStep::Noted, "before the marker names the end"},
    {RunEndStep::WorkLine, "before the line of work"},
    {RunEndStep::Report, "before the report"},
    {RunEndStep::RejectList, "before the reject list"},
    {RunEndStep::History, "before the history entry"},
    {RunEndStep::MarkerRemoved, "before the marker is removed"},
};

// The two runs killed: a limit of 2 leaves two of the list for the next day; no limit reaches
// everyone, and nobody is left.
struct Case {
  const char* what;
  uint32_t limit;
  size_t left;
};
constexpr Case kCases[] = {{"two left by the limit", 2, 2}, {"nobody left", 0, 0}};

const Lines kPhones = {"9001112233", "+7 900 444-55-66", "8 (900) 777-88-99", "9001234567"};
const std::string kRefuser = "9009876543";
const Lines kAddresses = {"anna@example.com", "boris@example.com", "vera@example.com", "gleb@example.com"};

// The end's observer of a child: at `at` it tells the parent and waits to be killed.
gui::app::RunEndSteps kill_at(int fd, RunEndStep at) {
  return [fd, at](RunEndStep step) {
    if (step != at) return;
    tell(fd, "killed", "now");
    wait_for_kill();
  };
}

// Whether the child told of its kill before it ended; killed then.
bool killed(Child& child) {
  EXPECT_TRUE(child.started());
  bool was = false;
  while (auto line = child.next_line()) {
    if (*line == "killed now") was = true;
    if (was || line->starts_with("ended")) break;
  }
  child.kill();
  return was;
}

// The state over the loop at 14 June 10:30 or the next morning, as a start finds the folder.
std::unique_ptr<gui::app::OstrelApp> messenger_app(AppFakes& fakes, const std::shared_ptr<LoopEngines>& engines,
                                                   bool next_day, gui::app::RunEndSteps steps = {}) {
  if (next_day) {
    fakes.clock->set(local_moment(2025, 6, 15, 9, 0, 0));
    engines->pace.set_local_time(core::LocalTime{2025, 6, 15, 9, 0, 15});
  }
  write_config(fakes.data_dir, quiet_config());
  auto services = fakes.services();
  services.engines = engines;
  services.run_end_steps = std::move(steps);
  auto app = gui::app::OstrelApp::create(std::move(services));
  app->config.notify_on_finish = false;
  app->config.ban_warning_dismissed = true;
  return app;
}

void start_list(gui::app::OstrelApp& app, AppFakes& fakes, const Lines& list, const fs::path& exclusions) {
  app.set_phones(list);
  app.message = "Здравствуйте!";
  app.exclusions_enabled = true;
  app.exclusions_path = core::path_to_utf8(exclusions);
  app.request_start_broadcast(fakes.ui);
  ASSERT_FALSE(app.last_error) << *app.last_error;
  fakes.threads->run();
  app.pump(fakes.ui);
}

// The state of e-mail runs over the real server at 14 June 10:30 or the next morning.
struct MailApp {
  MailApp(const fs::path& data, const SmtpServer& server, bool next_day, gui::app::RunEndSteps steps = {})
      : fakes(data), server_port(server.port()) {
    if (next_day) fakes.clock->set(local_moment(2025, 6, 15, 9, 0, 0));
    pacing.set_local_time(next_day ? core::LocalTime{2025, 6, 15, 9, 0, 15} : core::LocalTime{2025, 6, 14, 10, 30, 15});
    write_config(data, quiet_config());
    gui::app::ProductEngineDependencies settings;
    settings.email.pacing = &pacing;
    auto services = fakes.services();
    services.engines = gui::app::make_product_run_engines(std::move(settings));
    services.run_end_steps = std::move(steps);
    app = gui::app::OstrelApp::create(std::move(services));
  }
  // The account and the letter as the user typed them, to `to`.
  void ready(const Lines& to, uint32_t limit) {
    ready_campaign(*app, to);
    use_local_smtp(*app, server_port);
    app->config.email_daily_limit = limit;
  }
  void run() {
    fakes.threads->run();
    app->pump(fakes.ui);
  }

  AppFakes fakes;
  FastPacing pacing{0};
  uint16_t server_port;
  std::unique_ptr<gui::app::OstrelApp> app;
};

// What the next start must tell of a run killed at `step`: a cut-off with what its end saved and
// whoever is left offered.
void expect_told(const std::optional<std::string>& notice, const fs::path& data, const std::string& report_name,
                 const std::string& reject_name, RunEndStep step, size_t left, const std::string& label) {
  ASSERT_TRUE(notice) << "the start said nothing of the run killed in its end";
  EXPECT_TRUE(
      notice->starts_with("Прошлая рассылка (" + label + ", начата 14.06.2025 10:30) была прервана: обработано "))
      << *notice;
  const std::string report = core::path_to_utf8(data / "Reports" / core::path_from_utf8(report_name));
  const std::string reject = core::path_to_utf8(data / "Reject" / core::path_from_utf8(reject_name));
  std::string saved;
  if (step == RunEndStep::WorkLine || step == RunEndStep::Report)
    saved = "отчёт не сохранён; список отказов не сохранён";
  else if (step == RunEndStep::RejectList)
    saved = "отчёт — в файле " + report + "; список отказов не сохранён";
  else if (step != RunEndStep::Noted)
    saved = "отчёт — в файле " + report + "; список отказов — в файле " + reject;
  if (saved.empty())
    EXPECT_EQ(notice->find("при записи итогов"), std::string::npos) << *notice;
  else
    EXPECT_NE(notice->find(" Прервана она при записи итогов: " + saved + "."), std::string::npos) << *notice;
  if (left == 0) EXPECT_NE(notice->find(" Дослать некому: "), std::string::npos) << *notice;
}

// The killed run is in the history once, whatever step the kill came at.
void expect_history_once(const fs::path& history) {
  size_t entries = 0;
  for (const auto& e : gui::app_files::load_history_file(history))
    if (e.date.starts_with("14.06.2025")) ++entries;
  EXPECT_EQ(entries, 1u);
}

void expect_one_each(const Tally& tally, const Lines& list) {
  for (const std::string& who : list) {
    const auto it = tally.find(who);
    EXPECT_EQ(it == tally.end() ? 0 : it->second, 1) << who;
  }
}

TEST(RunEndKill, ABroadcastKilledAtEachStepOfItsEndIsToldAndTheProgramsWordsSendNobodyTwice) {
  TempDir dir;
  const fs::path refusers = dir.write("отказники.txt", kRefuser + "\n");
  Lines list = kPhones;
  list.push_back(kRefuser);
  for (const Case& c : kCases) {
    for (const Step& s : kSteps) {
      SCOPED_TRACE(std::string(c.what) + ", killed " + s.name);
      TempDir run_dir;
      const fs::path data = run_dir / "data";
      Tally tally;
      Child child([&](int fd) {
        AppFakes fakes(data);
        auto engines = std::make_shared<LoopEngines>();
        engines->dialogues.on_send = [fd](const std::string& who) { tell(fd, "pressed", who); };
        auto app = messenger_app(fakes, engines, false, kill_at(fd, s.step));
        app->config.daily_limit = c.limit;
        start_list(*app, fakes, list, refusers);
        tell(fd, "ended", "by itself");
      });
      // Every press told before the kill.
      ASSERT_TRUE(child.started());
      bool was_killed = false;
      while (auto line = child.next_line()) {
        if (line->starts_with("pressed ")) ++tally[line->substr(8)];
        if (*line == "killed now") was_killed = true;
        if (was_killed || line->starts_with("ended")) break;
      }
      child.kill();
      ASSERT_TRUE(was_killed) << "the run ended without coming to the step";

      AppFakes fakes(data);
      auto engines = std::make_shared<LoopEngines>();
      auto app = messenger_app(fakes, engines, true);
      expect_told(app->last_error, data, "Рассылка_14_06_2025_10_30.xlsx", "Отказы_Рассылка_14_06_2025_10_30.txt",
                  s.step, c.left, "WhatsApp");
      if (c.left != 0) {
        EXPECT_NE(app->last_error->find(" Остальным (2) сообщение отправит кнопка «Дослать остальным»"),
                  std::string::npos)
            << *app->last_error;
      }
      EXPECT_EQ(app->failed_phones.size(), c.left);
      expect_history_once(gui::app_files::history_path(data));
      // The program's words followed, until it offers nothing: the file it names as the
      // exclusion file with the same list, or (every other kill) its retry control first.
      const bool control_first = (&s - kSteps) % 2 == 1;
      for (int round = 0; round < 3; ++round) {
        const auto advised = advised_file(app->last_error);
        if (advised && !(control_first && !app->failed_phones.empty())) {
          ASSERT_NO_FATAL_FAILURE(start_list(*app, fakes, list, core::path_from_utf8(*advised)));
        } else if (!app->failed_phones.empty()) {
          app->message = "Здравствуйте!";
          app->retry_failed(fakes.ui);
          ASSERT_FALSE(app->last_error) << *app->last_error;
          fakes.threads->run();
          app->pump(fakes.ui);
        } else {
          break;
        }
      }
      for (const std::string& who : engines->dialogues.calls) ++tally[who];
      expect_one_each(tally, kPhones);
      EXPECT_EQ(tally.count(kRefuser), 0u) << "the refuser was written to";
      EXPECT_TRUE(app->failed_phones.empty());
    }
  }
}

TEST(RunEndKill, ACampaignKilledAtEachStepOfItsEndIsToldAndTheProgramsWordsSendNobodyTwice) {
  SmtpServer server("plain");
  for (const Case& c : kCases) {
    for (const Step& s : kSteps) {
      SCOPED_TRACE(std::string(c.what) + ", killed " + s.name);
      TempDir run_dir;
      const fs::path data = run_dir / "data";
      const size_t letters_before = server.messages().size();
      Child child([&](int fd) {
        MailApp run(data, server, false, kill_at(fd, s.step));
        run.ready(kAddresses, c.limit);
        run.app->start_email_campaign(run.fakes.ui);
        if (run.app->last_error) tell(fd, "refused", *run.app->last_error);
        run.run();
        tell(fd, "ended", "by itself");
      });
      ASSERT_TRUE(killed(child)) << "the campaign ended without coming to the step";

      MailApp next(data, server, true);
      expect_told(next.app->last_error, data, "Email_14_06_2025_10_30.xlsx", "Отказы_Email_14_06_2025_10_30.txt",
                  s.step, c.left, "Email");
      if (c.left != 0) {
        EXPECT_NE(next.app->last_error->find(" Остальным (2) письмо отправит кнопка «Дослать остальным»"),
                  std::string::npos)
            << *next.app->last_error;
      }
      EXPECT_EQ(next.app->failed_emails.size(), c.left);
      expect_history_once(gui::app_files::email_history_path(data));
      // The control pressed the next morning with the letter typed again, until it is gone.
      for (int round = 0; round < 3 && !next.app->failed_emails.empty(); ++round) {
        next.ready({}, c.limit);
        next.app->retry_email_failed(next.fakes.ui);
        ASSERT_FALSE(next.app->last_error) << *next.app->last_error;
        next.run();
      }
      EXPECT_TRUE(next.app->failed_emails.empty());
      Tally tally;
      const auto letters = server.messages();
      for (size_t i = letters_before; i < letters.size(); ++i)
        for (const auto& to : letters[i]["rcpt_tos"]) ++tally[to.get<std::string>()];
      expect_one_each(tally, kAddresses);
    }
  }
}

// Two letters under a limit of 2, the other two the next morning by the control, that campaign
// killed as its end begins, before its marker takes the line; then the line's file damaged: the
// notice's file holds all four addresses, and its words say which runs it covers.
TEST(RunEndKill, ACampaignWhoseLineIsLostIsToldFromTheLinesOfAllItsRuns) {
  SmtpServer server("plain");
  TempDir dir;
  const fs::path data = dir / "data";
  {
    MailApp first(data, server, false);
    first.ready(kAddresses, 2);
    first.app->start_email_campaign(first.fakes.ui);
    ASSERT_FALSE(first.app->last_error) << *first.app->last_error;
    first.run();
    ASSERT_EQ(first.app->failed_emails.size(), 2u);
  }
  Child child([&](int fd) {
    MailApp run(data, server, true, kill_at(fd, RunEndStep::Noted));
    run.ready({}, 0);
    run.app->retry_email_failed(run.fakes.ui);
    run.run();
    tell(fd, "ended", "by itself");
  });
  ASSERT_TRUE(killed(child)) << "the carry-over ended without coming to its end";
  ASSERT_EQ(server.messages().size(), 4u);
  const fs::path line = core::work_line_path(data, true);
  write_file(line, "velisto-work-line 1\nперсона\n");

  MailApp next(data, server, true);
  const fs::path written_to = core::run_files(data, core::RunKind::Email, "15_06_2025_09_00_").written_to;
  EXPECT_EQ(next.app->last_error,
            "Прошлая рассылка (Email, начата 15.06.2025 09:00) была прервана: обработано 2 из 2 — отправлено 2, могло "
            "уйти 0, отказов 0, не дошла очередь до 0. Файл " +
                core::path_display(line) +
                " не читается, но записи хода запусков этого списка целы (запуски 14.06.2025 10:30 и 15.06.2025 "
                "09:00): все адреса, которым в них письмо ушло или могло уйти (4), — в файле " +
                core::path_display(written_to) + ". Не запускайте тот же список целиком ещё раз.");
  EXPECT_EQ(read_all(written_to),
            kAddresses[0] + "\n" + kAddresses[1] + "\n" + kAddresses[2] + "\n" + kAddresses[3] + "\n");
}

}  // namespace
}  // namespace ostrel::test
