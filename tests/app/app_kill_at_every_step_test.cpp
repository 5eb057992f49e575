// A run of each kind killed for real before each step of its start, at a send and before each
// step of its end; then the start after it killed before each step of its telling. The start
// after that tells word for word what a start never killed tells, every figure and file a notice
// names is true, the history holds the run once, and the user who then does only what the program
// says writes to every person once and to no refuser.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/ostrel_app.h"
#include "app/run_engines.h"
#include "app/run_steps.h"
#include "app_files/history.h"
#include "core/fs_path.h"
#include "core/import.h"
#include "core/recipient_identity.h"
#include "core/run_files.h"
#include "core/work_line.h"
#include "email_send/smtp_transport.h"
#include "support/app/app_fakes.h"
#include "support/app/loop_engines.h"
#include "support/app/mishap_runs.h"
#include "support/files/temp_dir.h"
#include "support/servers/smtp_server.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;
using gui::app::RunEndStep;
using gui::app::RunStartStep;
using gui::app::StartUpStep;
using Lines = std::vector<std::string>;
using Tally = std::map<std::string, int>;

std::string step_name(RunStartStep s) {
  switch (s) {
    case RunStartStep::Marker:
      return "the start's marker";
    case RunStartStep::WorkLine:
      return "the start's line of work";
  }
  return "a start step";
}

std::string step_name(RunEndStep s) {
  switch (s) {
    case RunEndStep::Noted:
      return "the end noted in the marker";
    case RunEndStep::WorkLine:
      return "the end's line of work";
    case RunEndStep::Ledger:
      return "the end's ledger";
    case RunEndStep::Report:
      return "the report";
    case RunEndStep::RejectList:
      return "the reject list";
    case RunEndStep::History:
      return "the end's history entry";
    case RunEndStep::MarkerRemoved:
      return "the end's marker removed";
    default:
      break;
  }
  return "an end step";
}

std::string step_name(StartUpStep s) {
  switch (s) {
    case StartUpStep::LineLost:
      return "the lost line noted";
    case StartUpStep::LineFolded:
      return "the line folded";
    case StartUpStep::LineHandedOver:
      return "the line handed to the marker";
    case StartUpStep::LineRemoved:
      return "the line removed";
    case StartUpStep::Advice:
      return "the advised file";
    case StartUpStep::History:
      return "the start's history entry";
    case StartUpStep::MarkerRemoved:
      return "the start's marker removed";
  }
  return "a start-up step";
}

// In a child: every step told to the parent as it comes; before step number `kill_at` (0: none)
// the child says so and waits to be killed.
class Steps {
 public:
  Steps(int fd, int kill_at) : fd_(fd), kill_at_(kill_at) {}

  void at(const std::string& what) {
    tell(fd_, "step", what);
    if (++count_ != kill_at_) return;
    tell(fd_, "killed", what);
    wait_for_kill();
  }
  void hook(gui::app::AppServices& s) {
    s.run_start_steps = [this](RunStartStep step) { at(step_name(step)); };
    s.run_end_steps = [this](RunEndStep step) { at(step_name(step)); };
    s.start_up_steps = [this](StartUpStep step) { at(step_name(step)); };
  }

 private:
  int fd_;
  int kill_at_;
  int count_ = 0;
};

// What a child told: the sends it pressed, the steps it came to, the step it was killed before
// (none: it ended by itself) and the lines its start said.
struct Told {
  Lines pressed;
  Lines steps;
  std::optional<std::string> killed_before;
  Lines said;
};

Told run_child(const std::function<void(int fd, Steps&)>& body, int kill_at) {
  Child child([&](int fd) {
    Steps steps(fd, kill_at);
    body(fd, steps);
    tell(fd, "ended", "by itself");
  });
  Told told;
  EXPECT_TRUE(child.started());
  bool ended = false;
  while (auto line = child.next_line()) {
    const size_t blank = line->find(' ');
    const std::string key = line->substr(0, blank);
    std::string value = blank == std::string::npos ? "" : line->substr(blank + 1);
    for (size_t at = 0; (at = value.find("\\n", at)) != std::string::npos;) value.replace(at, 2, "\n");
    if (key == "pressed") told.pressed.push_back(value);
    if (key == "step") told.steps.push_back(value);
    if (key == "said") told.said.push_back(value);
    if (key == "killed") told.killed_before = value;
    if (key == "killed" || key == "ended") {
      ended = true;
      break;
    }
  }
  child.kill();
  EXPECT_TRUE(ended) << "the child neither ended nor came to its kill";
  return told;
}

// The data folder as it stands, kept aside and put back at the same place (the files name each
// other by their full paths).
class Snapshot {
 public:
  Snapshot(const fs::path& data, const fs::path& kept) : data_(data), kept_(kept) {
    fs::remove_all(kept_);
    if (fs::exists(data_)) fs::copy(data_, kept_, fs::copy_options::recursive);
  }
  void restore() const {
    fs::remove_all(data_);
    if (fs::exists(kept_)) fs::copy(kept_, data_, fs::copy_options::recursive);
  }

 private:
  fs::path data_;
  fs::path kept_;
};

// --- One session of the program over the data folder ---

struct Moment {
  int day;
  int hour;
  int minute;
};
constexpr Moment kFirstDay{14, 10, 30};
constexpr Moment kNextDay{15, 9, 0};
constexpr Moment kLater{15, 9, 30};

// The application state over one kind's engines, built as a start finds the folder.
class Session {
 public:
  virtual ~Session() = default;
  gui::app::OstrelApp& app() { return *app_; }
  // The list started as the user starts it, with `exclusions` as its exclusion file (none: off).
  virtual void start_list(const std::optional<fs::path>& exclusions) = 0;
  // The retry control pressed with the message typed again; false when it is not shown.
  virtual bool retry() = 0;
  virtual size_t rest() const = 0;
  // The sends of this process so far.
  virtual Lines sent() const = 0;
  void run() {
    fakes_->threads->run();
    app_->pump(fakes_->ui);
  }

 protected:
  std::unique_ptr<AppFakes> fakes_;
  std::unique_ptr<gui::app::OstrelApp> app_;
};

// What a kind of run is: its list, its refuser, how a session of it is made and its words.
struct Kind {
  const char* name;
  Lines list;
  std::optional<std::string> refuser;  // a list member the user's refusers' file names
  std::string label;                   // as the history and the notices name the run
  core::RunKind run_kind;
  std::function<std::unique_ptr<Session>(const fs::path& data, Moment at, uint32_t limit, bool full_numbers,
                                         Steps* steps, int fd)>
      open;
};

void set_settings(const fs::path& data, bool full_numbers) {
  core::AppConfig config = quiet_config();
  config.vip_full_number_mode = full_numbers;
  write_config(data, config);
}

class MessengerSession final : public Session {
 public:
  MessengerSession(const fs::path& data, Moment at, uint32_t limit, bool full_numbers, bool telegram, Lines list,
                   Steps* steps, int fd)
      : list_(std::move(list)), telegram_(telegram) {
    fakes_ = std::make_unique<AppFakes>(data);
    engines_ = std::make_shared<LoopEngines>();
    fakes_->clock->set(local_moment(2025, 6, at.day, at.hour, at.minute, 0));
    engines_->pace.set_local_time(core::LocalTime{2025, 6, at.day, at.hour, at.minute, 15});
    if (steps)
      engines_->dialogues.on_send = [steps, fd](const std::string& who) {
        tell(fd, "pressed", who);
        steps->at("a send");
      };
    set_settings(data, full_numbers);
    auto services = fakes_->services();
    services.engines = engines_;
    if (steps) steps->hook(services);
    app_ = gui::app::OstrelApp::create(std::move(services));
    app_->config.notify_on_finish = false;
    app_->config.ban_warning_dismissed = true;
    app_->config.daily_limit = limit;
    app_->messenger = telegram_ ? gui::app::Messenger::Telegram : gui::app::Messenger::WhatsApp;
  }
  void start_list(const std::optional<fs::path>& exclusions) override {
    app_->set_phones(list_);
    app_->message = "Здравствуйте!";
    app_->exclusions_enabled = exclusions.has_value();
    if (exclusions) app_->exclusions_path = core::path_to_utf8(*exclusions);
    app_->request_start_broadcast(fakes_->ui);
  }
  bool retry() override {
    if (app_->failed_phones.empty()) return false;
    app_->message = "Здравствуйте!";
    app_->retry_failed(fakes_->ui);
    return true;
  }
  size_t rest() const override { return app_->failed_phones.size(); }
  Lines sent() const override { return engines_->dialogues.calls; }

 private:
  std::shared_ptr<LoopEngines> engines_;
  Lines list_;
  bool telegram_;
};

// The account's transport, with a step after each letter it sent: a kill there comes after the
// server took the letter and before the run knows it did.
class SteppedTransport final : public gui::email_send::SmtpTransport {
 public:
  SteppedTransport(std::unique_ptr<gui::email_send::SmtpTransport> inner, Steps& steps)
      : inner_(std::move(inner)), steps_(steps) {}
  core::Result<bool> test_connection(const std::atomic<bool>& stop) override { return inner_->test_connection(stop); }
  gui::email_send::SmtpSendResult send(const gui::email_send::MailMessage& message,
                                       const std::atomic<bool>& stop) override {
    gui::email_send::SmtpSendResult sent = inner_->send(message, stop);
    steps_.at("a send");
    return sent;
  }

 private:
  std::unique_ptr<gui::email_send::SmtpTransport> inner_;
  Steps& steps_;
};

class MailSession final : public Session {
 public:
  MailSession(const fs::path& data, Moment at, uint32_t limit, const SmtpServer& server, Lines list, Steps* steps)
      : server_(server), list_(std::move(list)), letters_before_(server.messages().size()), limit_(limit) {
    fakes_ = std::make_unique<AppFakes>(data);
    fakes_->clock->set(local_moment(2025, 6, at.day, at.hour, at.minute, 0));
    pacing_.set_local_time(core::LocalTime{2025, 6, at.day, at.hour, at.minute, 15});
    set_settings(data, false);
    gui::app::ProductEngineDependencies settings;
    settings.email.pacing = &pacing_;
    if (steps)
      settings.email.make_transport = [steps](const gui::email_send::SmtpConfig& account)
          -> core::Result<std::unique_ptr<gui::email_send::SmtpTransport>> {
        auto transport = gui::email_send::build_transport(account);
        if (!transport.ok()) return std::move(transport).error();
        return std::unique_ptr<gui::email_send::SmtpTransport>(
            std::make_unique<SteppedTransport>(std::move(*transport), *steps));
      };
    auto services = fakes_->services();
    services.engines = gui::app::make_product_run_engines(std::move(settings));
    if (steps) steps->hook(services);
    app_ = gui::app::OstrelApp::create(std::move(services));
  }
  void start_list(const std::optional<fs::path>&) override {
    ready_campaign(*app_, list_);
    ready_account();
    app_->start_email_campaign(fakes_->ui);
  }
  bool retry() override {
    if (app_->failed_emails.empty()) return false;
    ready_account();
    app_->retry_email_failed(fakes_->ui);
    return true;
  }
  size_t rest() const override { return app_->failed_emails.size(); }
  Lines sent() const override { return letters_since(server_, letters_before_); }

  static Lines letters_since(const SmtpServer& server, size_t from) {
    Lines out;
    const auto letters = server.messages();
    for (size_t i = from; i < letters.size(); ++i)
      for (const auto& to : letters[i]["rcpt_tos"]) out.push_back(to.get<std::string>());
    return out;
  }

 private:
  // The account and the letter as the user typed them.
  void ready_account() {
    use_local_smtp(*app_, server_.port());
    app_->config.notify_on_finish = false;
    app_->config.email_daily_limit = limit_;
    app_->email_subject = "Тема";
    app_->email_html = "<p>Текст</p>";
  }

  FastPacing pacing_{0};
  const SmtpServer& server_;
  Lines list_;
  size_t letters_before_;
  uint32_t limit_;
};

// --- What a notice says ---

// The first number in parentheses after `words`; none when the notice has no such words.
std::optional<uint64_t> figure_after(const std::string& notice, const std::string& words) {
  const size_t at = notice.find(words);
  if (at == std::string::npos) return std::nullopt;
  const size_t open = notice.find('(', at + words.size());
  if (open == std::string::npos) return std::nullopt;
  return std::stoull(notice.substr(open + 1));
}

// Every file a notice names ("в файле …"), as written.
Lines files_named(const std::string& notice) {
  Lines out;
  constexpr std::string_view in_file = "в файле ";
  for (size_t at = notice.find(in_file); at != std::string::npos; at = notice.find(in_file, at + 1)) {
    std::string path = notice.substr(at + in_file.size());
    path = path.substr(0, path.find(' '));
    while (!path.empty() && std::string_view(".;:,").find(path.back()) != std::string_view::npos) path.pop_back();
    out.push_back(path);
  }
  return out;
}

// The exclusion file a notice that says to start the list again names ("" when it names none);
// none when it does not say so.
std::optional<std::string> again_with(const std::optional<std::string>& notice) {
  if (!notice) return std::nullopt;
  for (const char* words : {"Запустите тот же список ещё раз", "Запустите ту же рассылку ещё раз"}) {
    const size_t at = notice->find(words);
    if (at == std::string::npos) continue;
    constexpr std::string_view with = " с тем же файлом исключений ";
    const size_t named = notice->find(with, at);
    if (named == std::string::npos) return std::string();
    std::string path = notice->substr(named + with.size());
    return path.substr(0, path.size() - 1);  // the notice's full stop
  }
  return std::nullopt;
}

// The figures of the notice `said` of the run killed: its counts add up to its size and its sends,
// the people its file holds are whom the line reached (each list entry is one person), whoever is
// left is what the control takes, and every file it names is there.
void expect_true_figures(const std::string& said, const Kind& kind, const std::string& started, size_t run_size,
                         size_t sent_in_run, const Tally& tally, size_t rest) {
  const std::string head = "Прошлая рассылка (" + kind.label + ", начата " + started + ") была прервана: ";
  ASSERT_TRUE(said.starts_with(head)) << said;
  static const std::regex counts(
      "обработано (\\d+) из (\\d+) — отправлено (\\d+), могло уйти (\\d+), отказов (\\d+), не дошла очередь до "
      "(\\d+)(, исключено (\\d+))?\\.");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(said, m, counts)) << said;
  const auto n = [&](int i) { return m[i].matched ? std::stoull(m[i].str()) : 0ull; };
  EXPECT_EQ(n(2), run_size) << said;
  EXPECT_EQ(n(1) + n(6), n(2)) << said;
  EXPECT_EQ(n(3) + n(4) + n(5) + n(8), n(1)) << said;
  EXPECT_EQ(n(3) + n(4), sent_in_run) << said;
  const size_t reached = static_cast<size_t>(
      std::count_if(tally.begin(), tally.end(), [](const auto& entry) { return entry.second > 0; }));
  const bool nobody = said.find("не ушло и не могло уйти") != std::string::npos;
  EXPECT_EQ(nobody, reached == 0) << said;
  if (nobody) {
    EXPECT_FALSE(advised_file(said)) << said;
  } else {
    const auto in_file = figure_after(
        said, kind.run_kind == core::RunKind::Email ? "письмо ушло или могло уйти" : "писали или могли написать");
    ASSERT_TRUE(in_file) << said;
    EXPECT_EQ(*in_file, reached) << said;
    if (kind.refuser) {
      const auto refusers = figure_after(said, "кого исключил файл исключений");
      EXPECT_EQ(refusers ? refusers : figure_after(said, "из их файлов исключений"), 1u) << said;
    }
  }
  for (const char* words : {" Остальным", "всем, кому оно не ушло"}) {
    if (const auto left = figure_after(said, words)) {
      EXPECT_EQ(*left, rest) << said;
    }
  }
  if (rest != 0) {
    EXPECT_TRUE(said.find("Остальным (") != std::string::npos || said.find("кому оно не ушло (") != std::string::npos)
        << "the control is shown and not named: " << said;
  }
  for (const std::string& file : files_named(said)) EXPECT_TRUE(fs::exists(core::path_from_utf8(file))) << file;
}

// History entries of the run begun at `started`.
size_t entries_of(const fs::path& history, const std::string& started) {
  size_t n = 0;
  for (const auto& e : gui::app_files::load_history_file(history))
    if (e.date == started) ++n;
  return n;
}

// The user's next start: he follows the notice (its file, the control, or the list again as it
// says); told nothing of a run he never saw end, he starts it again; then the control until it is
// gone. The sends added to `tally`.
void follow_the_words(Session& s, const std::optional<fs::path>& own_exclusions, Tally& tally) {
  const std::optional<std::string> notice = s.app().last_error;
  bool started = true;
  if (const auto advised = advised_file(notice)) {
    s.start_list(core::path_from_utf8(*advised));
  } else if (s.retry()) {
  } else if (const auto again = again_with(notice)) {
    s.start_list(again->empty() ? std::nullopt : std::optional<fs::path>(core::path_from_utf8(*again)));
  } else if (!notice) {
    s.start_list(own_exclusions);
  } else {
    ASSERT_NE(notice->find(" Дослать некому: "), std::string::npos) << "a notice that says nothing to do: " << *notice;
    started = false;
  }
  if (started) {
    ASSERT_FALSE(s.app().last_error) << *s.app().last_error;
    s.run();
  }
  for (int round = 0; round < 3 && s.retry(); ++round) {
    ASSERT_FALSE(s.app().last_error) << *s.app().last_error;
    s.run();
  }
  for (const std::string& who : s.sent()) ++tally[who];
}

// --- The cases ---

struct Case {
  const char* what;
  uint32_t limit;     // of the first day (0: none)
  bool retry_killed;  // the first run ends by itself under its limit; its retry next day is killed
  bool full_numbers;  // the setting from the next day on (the first day: off)
  // The line of work's file damaged after a kill that left the run's marker (an edit, a disk
  // fault); without a marker the start only says that it cannot know.
  bool line_damaged = false;
};
constexpr Case kCases[] = {
    {"a limit of 2, the first run killed, the full-number setting changed the next day", 2, false, true},
    {"a limit of 2, the retry killed the next day under the changed full-number setting", 2, true, true},
    {"no limit, the run killed", 0, false, false},
};

// A run of `kind` killed before each of its steps in turn; after each kill the start after it
// killed before each of its own steps in turn, and once not killed.
void kill_at_every_step(const Kind& kind, const Case& c, const SmtpServer* server = nullptr) {
  SCOPED_TRACE(c.what);
  TempDir dir;
  const fs::path data = dir / "data";
  const fs::path refusers = dir.write("отказники.txt", kind.refuser.value_or("") + "\n");
  const std::optional<fs::path> own_exclusions =
      kind.refuser ? std::optional<fs::path>(refusers) : std::optional<fs::path>();
  const fs::path history = kind.run_kind == core::RunKind::Email ? gui::app_files::email_history_path(data)
                                                                 : gui::app_files::history_path(data);
  const auto letters = [&] { return server ? server->messages().size() : 0; };
  // The first day's run to its end under its limit, when the retry is the one killed.
  Tally before;
  size_t run_size = kind.list.size();
  if (c.retry_killed) {
    auto first = kind.open(data, kFirstDay, c.limit, false, nullptr, -1);
    first->start_list(own_exclusions);
    ASSERT_FALSE(first->app().last_error) << *first->app().last_error;
    first->run();
    for (const std::string& who : first->sent()) ++before[who];
    run_size = first->rest();
    ASSERT_GT(run_size, 0u);
  }
  const Snapshot base(data, dir / "base");
  const Moment killed_at = c.retry_killed ? kNextDay : kFirstDay;
  const std::string started = fmt::format("{:02}.06.2025 {:02}:{:02}", killed_at.day, killed_at.hour, killed_at.minute);
  for (int k = 1;; ++k) {
    base.restore();
    const size_t letters_before_run = letters();
    const Told run = run_child(
        [&](int fd, Steps& steps) {
          auto s =
              kind.open(data, killed_at, c.retry_killed ? 0 : c.limit, c.retry_killed && c.full_numbers, &steps, fd);
          if (c.retry_killed)
            (void)s->retry();
          else
            s->start_list(own_exclusions);
          s->run();
        },
        k);
    if (!run.killed_before) {
      ASSERT_GT(k, 1);
      break;
    }
    SCOPED_TRACE("the run killed before " + *run.killed_before + " (its step " + std::to_string(k) + ")");
    const Lines sent_in_run = server ? MailSession::letters_since(*server, letters_before_run) : run.pressed;
    Tally so_far = before;
    for (const std::string& who : sent_in_run) ++so_far[who];
    const bool marker_left = *run.killed_before != step_name(RunStartStep::Marker);
    if (const fs::path line = core::work_line_path(data, kind.run_kind == core::RunKind::Email);
        c.line_damaged && marker_left && fs::exists(line))
      write_file(line, "velisto-work-line 1\nперсона\n");
    const Snapshot killed(data, dir / "killed");

    // The start never killed: what it says, the file it advises and the steps it takes.
    const Told uncut = run_child(
        [&](int fd, Steps& steps) {
          auto s = kind.open(data, kLater, 0, c.full_numbers, &steps, fd);
          for (const std::string& line : s->app().journal) tell(fd, "said", line);
        },
        0);
    ASSERT_FALSE(uncut.killed_before);
    const std::optional<std::string> uncut_notice =
        uncut.said.empty() ? std::nullopt : std::optional<std::string>(uncut.said.back());
    const std::optional<std::string> uncut_advised = advised_file(uncut_notice);
    const std::string uncut_file = uncut_advised ? read_all(core::path_from_utf8(*uncut_advised)) : std::string();
    EXPECT_EQ(uncut_notice.has_value(), marker_left) << uncut_notice.value_or("(nothing said)");

    for (size_t j = 0; j <= uncut.steps.size(); ++j) {
      killed.restore();
      std::string when = "the start after it not killed";
      if (j > 0) {
        const Told start =
            run_child([&](int fd, Steps& steps) { (void)kind.open(data, kLater, 0, c.full_numbers, &steps, fd); },
                      static_cast<int>(j));
        ASSERT_TRUE(start.killed_before) << "the start did not come to its step " << j;
        when = "the start after it killed before " + *start.killed_before;
      }
      SCOPED_TRACE(when);
      auto s = kind.open(data, kLater, 0, c.full_numbers, nullptr, -1);
      // Word for word what the start never killed said, and the same file.
      EXPECT_EQ(s->app().journal, uncut.said);
      if (uncut_advised) {
        EXPECT_EQ(read_all(core::path_from_utf8(*uncut_advised)), uncut_file);
      }
      if (const auto notice = s->app().last_error; notice && marker_left) {
        ASSERT_NO_FATAL_FAILURE(
            expect_true_figures(*notice, kind, started, run_size, sent_in_run.size(), so_far, s->rest()));
      }
      Tally tally = so_far;
      ASSERT_NO_FATAL_FAILURE(follow_the_words(*s, own_exclusions, tally));
      for (const std::string& who : kind.list) {
        const auto it = tally.find(who);
        EXPECT_EQ(it == tally.end() ? 0 : it->second, kind.refuser == who ? 0 : 1) << who;
      }
      EXPECT_EQ(s->rest(), 0u) << "the control still offers someone";
      EXPECT_EQ(entries_of(history, started), marker_left ? 1u : 0u) << "the killed run's entries in the history";
      if (::testing::Test::HasFailure()) return;
    }
  }
}

Kind messenger_kind(const char* label, bool telegram, Lines list, std::string refuser) {
  Kind kind{label, std::move(list), std::move(refuser), label, core::RunKind::Broadcast, {}};
  kind.open = [telegram, list = kind.list](const fs::path& data, Moment at, uint32_t limit, bool full, Steps* steps,
                                           int fd) -> std::unique_ptr<Session> {
    return std::make_unique<MessengerSession>(data, at, limit, full, telegram, list, steps, fd);
  };
  return kind;
}

TEST(KillAtEveryStep, AWhatsAppRunAndTheStartAfterIt) {
  const Kind kind = messenger_kind("WhatsApp", false,
                                   {"9001112233", "+7 900 444-55-66", "8 (900) 777-88-99", "9001234567", "9005554433"},
                                   "8 (900) 777-88-99");
  for (const Case& c : kCases) {
    kill_at_every_step(kind, c);
    if (HasFailure()) return;
  }
}

// The line's file damaged after each kill: the start tells the line from its runs' own lines, the
// same at every step, and following it still writes to each once.
TEST(KillAtEveryStep, AWhatsAppRunWhoseLineIsDamagedAfterTheKill) {
  const Kind kind = messenger_kind("WhatsApp", false,
                                   {"9001112233", "+7 900 444-55-66", "8 (900) 777-88-99", "9001234567", "9005554433"},
                                   "8 (900) 777-88-99");
  kill_at_every_step(kind, {"a limit of 2, the retry killed, its line damaged", 2, true, false, true});
}

TEST(KillAtEveryStep, ATelegramRunAndTheStartAfterIt) {
  const Kind kind = messenger_kind(
      "Telegram", true, {"@Ivan_Petrov", "+7 900 444-55-66", "@maria_k", "9007778899", "@oleg_s"}, "@maria_k");
  for (const Case& c : kCases) {
    kill_at_every_step(kind, c);
    if (HasFailure()) return;
  }
}

TEST(KillAtEveryStep, AnEmailCampaignAndTheStartAfterIt) {
  SmtpServer server("plain");
  Kind kind{"Email",
            {"anna@example.com", "boris@example.com", "vera@example.com", "gleb@example.com", "dina@example.com"},
            std::nullopt,
            "Email",
            core::RunKind::Email,
            {}};
  kind.open = [&server, list = kind.list](const fs::path& data, Moment at, uint32_t limit, bool, Steps* steps,
                                          int) -> std::unique_ptr<Session> {
    return std::make_unique<MailSession>(data, at, limit, server, list, steps);
  };
  for (const Case& c : kCases) {
    kill_at_every_step(kind, c, &server);
    if (HasFailure()) return;
  }
}

// An Avito run keeps no marker: each seller goes into the ledger as he is written to. Killed
// before each step, the next start says nothing, and the same search started again writes to
// those the killed run did not reach, each once.
TEST(KillAtEveryStep, AnAvitoRunAndTheRunAfterIt) {
  const std::vector<avito_run::Card> sellers = {avito_run::seller("anna", 1), avito_run::seller("boris", 2),
                                                avito_run::seller("vera", 3), avito_run::seller("gleb", 4)};
  const auto start = [](gui::app::OstrelApp& app, AppFakes& fakes) {
    app.config.notify_on_finish = false;
    app.avito_url = "https://www.avito.ru/moskva/divany";
    app.avito_message = "Здравствуйте";
    app.avito_dedup = true;
    app.start_avito(fakes.ui);
    ASSERT_FALSE(app.last_error) << *app.last_error;
    fakes.threads->run();
    app.pump(fakes.ui);
  };
  for (int k = 1;; ++k) {
    TempDir dir;
    const fs::path data = dir / "data";
    const Told run = run_child(
        [&](int fd, Steps& steps) {
          AppFakes fakes(data);
          auto engines = std::make_shared<LoopEngines>();
          engines->avito_site.pages = {sellers};
          engines->avito_site.on_deliver = [fd, &steps](const avito_run::Delivery& d) {
            tell(fd, "pressed", d.card);
            steps.at("a send");
          };
          write_config(data, quiet_config());
          auto services = fakes.services();
          services.engines = engines;
          steps.hook(services);
          auto app = gui::app::OstrelApp::create(std::move(services));
          start(*app, fakes);
        },
        k);
    if (!run.killed_before) {
      ASSERT_GT(k, 1);
      break;
    }
    SCOPED_TRACE("the Avito run killed before " + *run.killed_before + " (its step " + std::to_string(k) + ")");
    AppFakes fakes(data);
    auto engines = std::make_shared<LoopEngines>();
    engines->avito_site.pages = {sellers};
    auto app = app_over(fakes, engines);
    EXPECT_FALSE(app->last_error) << *app->last_error;
    ASSERT_NO_FATAL_FAILURE(start(*app, fakes));
    Tally tally;
    for (const std::string& card : run.pressed) ++tally[card];
    for (const avito_run::Delivery& d : engines->avito_site.delivered) ++tally[d.card];
    for (const avito_run::Card& seller : sellers) EXPECT_EQ(tally[*seller.listing], 1) << *seller.listing;
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace ostrel::test
