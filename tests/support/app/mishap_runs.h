// What the tests of a run cut off or carried over share: a forked child that tells the parent
// what it saw one line at a time (and can be killed), the e-mail state over a scripted transport,
// and the texts the next start tells of a cut-off run.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ostrel_app.h"
#include "app/run_engines.h"
#include "core/fs_path.h"
#include "core/run_files.h"
#include "support/app/app_fakes.h"
#include "support/processes/forked_child.h"
#include "support/runs/email_run.h"
#include "support/runs/fast_pacing.h"

namespace ostrel::test {

inline constexpr int kChildWaitMs = 120'000;                   // far beyond any run here; a hung child fails the test
inline constexpr const char* kRunStamp = "14_06_2025_10_30_";  // the fake clock's minute

// What a child told, one "key value" line each (line feeds inside a value written as "\n").
using Told = std::multimap<std::string, std::string>;

class Child {
 public:
  explicit Child(const std::function<void(int)>& work) : child_(work) {}
  bool started() const { return child_.started(); }

  // The next line the child wrote; none when it wrote nothing more within the bound.
  std::optional<std::string> next_line() {
    for (;;) {
      if (const size_t nl = buffered_.find('\n'); nl != std::string::npos) {
        std::string line = buffered_.substr(0, nl);
        buffered_.erase(0, nl + 1);
        return line;
      }
      char chunk[4096];
      const size_t n = child_.read_some(chunk, sizeof chunk, kChildWaitMs);
      if (n == 0) return std::nullopt;
      buffered_.append(chunk, n);
    }
  }

  // The rest of each of the next `count` lines that start with `prefix`; fewer when the child
  // stopped telling or told something else first.
  std::vector<std::string> lines_starting(std::string_view prefix, size_t count) {
    std::vector<std::string> rests;
    while (rests.size() < count) {
      const auto line = next_line();
      if (!line || !line->starts_with(prefix)) break;
      rests.push_back(line->substr(prefix.size()));
    }
    return rests;
  }

  // Every report up to the child's end, and whether it ended by itself with code 0.
  Told all_told(bool& ended_well) {
    Told told;
    while (auto line = next_line()) {
      const size_t blank = line->find(' ');
      std::string value = blank == std::string::npos ? "" : line->substr(blank + 1);
      for (size_t at = 0; (at = value.find("\\n", at)) != std::string::npos;) value.replace(at, 2, "\n");
      told.emplace(line->substr(0, blank), std::move(value));
    }
    ended_well = child_.wait_ended_well();
    return told;
  }

  void kill() { child_.kill(); }

 private:
  ForkedChild child_;
  std::string buffered_;
};

// In the child: waits to be killed.
[[noreturn]] inline void wait_for_kill() {
  for (;;) ::pause();
}

inline void tell(int fd, std::string_view key, std::string value) {
  for (size_t at = 0; (at = value.find('\n', at)) != std::string::npos;) value.replace(at, 1, "\\n");
  const std::string line = std::string(key) + " " + value + "\n";
  (void)!::write(fd, line.data(), line.size());
}

inline std::vector<std::string> values(const Told& told, const std::string& key) {
  std::vector<std::string> out;
  for (auto [it, end] = told.equal_range(key); it != end; ++it) out.push_back(it->second);
  return out;
}

inline std::string one(const Told& told, const std::string& key) {
  const auto all = values(told, key);
  return all.empty() ? "(not told)" : all.front();
}

inline bool any_starts_with(const std::vector<std::string>& lines, std::string_view start) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
}

// An account on smtp.example.com, a letter and the recipients `to`, ready to start.
inline void ready_campaign(gui::app::OstrelApp& app, const std::vector<std::string>& to) {
  auto& c = app.config;
  c.smtp_host = "smtp.example.com";
  c.smtp_username = "user";
  c.smtp_password = "secret";
  c.smtp_from_email = "sender@example.com";
  c.notify_on_finish = false;
  app.email_subject = "Тема";
  app.email_html = "<p>Текст</p>";
  core::EmailRecipients recipients;
  for (const std::string& address : to) recipients.push_back(address);
  app.set_emails(std::move(recipients));
}

// The account pointed at a test SMTP server on this machine, without encryption.
inline void use_local_smtp(gui::app::OstrelApp& app, uint16_t port) {
  auto& c = app.config;
  c.smtp_host = "127.0.0.1";
  c.smtp_port = port;
  c.smtp_encryption = "none";
  c.smtp_username = "user";
  c.smtp_password = "secret";
  c.smtp_from_email = "sender@example.com";
}

// The application state over the fakes, its e-mail runs through the product engine with a
// scripted transport whose every send runs `on_send` first.
struct EmailApp {
  explicit EmailApp(const std::filesystem::path& data_dir) : fakes(data_dir) {
    pacing.set_local_time(core::LocalTime{2025, 6, 14, 10, 30, 15});  // the application clock's moment
  }

  void create() {
    write_config(fakes.data_dir, quiet_config());
    gui::app::ProductEngineDependencies settings;
    settings.email.pacing = &pacing;
    settings.email.make_transport =
        [this](const gui::email_send::SmtpConfig&) -> core::Result<std::unique_ptr<gui::email_send::SmtpTransport>> {
      return std::unique_ptr<gui::email_send::SmtpTransport>(std::make_unique<email_run::FakeTransport>(smtp, trace));
    };
    auto services = fakes.services();
    services.engines = gui::app::make_product_run_engines(std::move(settings));
    app = gui::app::OstrelApp::create(std::move(services));
  }

  void ready(const std::vector<std::string>& to) { ready_campaign(*app, to); }

  // Starts the campaign and runs its worker here, then hands its messages to the state.
  void run_campaign() {
    app->start_email_campaign(fakes.ui);
    fakes.threads->run();
    app->pump(fakes.ui);
  }

  AppFakes fakes;
  FastPacing pacing;
  email_run::Trace trace;
  email_run::FakeSmtp smtp;
  std::unique_ptr<gui::app::OstrelApp> app;
};

// What the notice says of a cut-off run's reject file: the file when the run refused someone.
struct Rejects {
  bool written = false;
};

// The notice the next start gives of a killed WhatsApp broadcast begun at 10:30: `counts` is what
// the notice says after "была прервана: ", `written` how many its file of those written to names
// as reached, `refusers` how many it names as left out by an exclusion file, `rest` how many the
// retry control takes (all of them not reached).
inline std::string told_cut_off_broadcast(const core::RunFiles& files, const std::string& counts, size_t written,
                                          size_t rest, size_t refusers = 0, Rejects rejects = {}) {
  return "Прошлая рассылка (WhatsApp, начата 14.06.2025 10:30) была прервана: " + counts +
         ". Всех, кому писали или могли написать (" + std::to_string(written) + ")" +
         (refusers != 0 ? ", и тех, кого исключил файл исключений (" + std::to_string(refusers) + ")" : "") +
         ", программа собрала в файл " + core::path_display(files.written_to) +
         ": укажите его файлом исключений и запустите тот же список — им повторно не уйдёт." +
         (rest != 0 ? " Остальным (" + std::to_string(rest) +
                          ") сообщение отправит кнопка «Дослать остальным» в строке состояния: тем, кому оно ушло или "
                          "могло уйти, повторно не уйдёт."
                    : "") +
         (rejects.written ? " Отказы — в файле " + core::path_display(files.reject_lines) + "." : "") +
         " Не запускайте тот же список целиком ещё раз без этого файла исключений.";
}

// The notice the next start gives of a killed campaign begun at 10:30: `counts` as for a broadcast,
// `written` how many addresses its file of those written to holds, `rest` how many the retry
// control takes and `control` its words.
inline std::string told_cut_off_campaign(const core::RunFiles& files, const std::string& counts, size_t written,
                                         size_t rest, const std::string& control, Rejects rejects = {}) {
  return "Прошлая рассылка (Email, начата 14.06.2025 10:30) была прервана: " + counts +
         ". Все адреса, которым письмо ушло или могло уйти (" + std::to_string(written) + "), — в файле " +
         core::path_display(files.written_to) + "." +
         (rest != 0 ? " Остальным (" + std::to_string(rest) + ") письмо отправит кнопка «" + control +
                          "» в строке состояния: тем, кому оно ушло или могло уйти, повторно не уйдёт."
                    : "") +
         (rejects.written ? " Отказы — в файле " + core::path_display(files.reject_lines) + "." : "") +
         " Не запускайте тот же список целиком ещё раз.";
}

// The file a cut-off broadcast's notice names as the exclusion file; none when it names none.
inline std::optional<std::string> advised_file(const std::optional<std::string>& notice) {
  constexpr std::string_view before = "программа собрала в файл ";
  constexpr std::string_view after = ": укажите его файлом исключений";
  if (!notice) return std::nullopt;
  const size_t at = notice->find(before);
  if (at == std::string::npos) return std::nullopt;
  const size_t from = at + before.size();
  const size_t to = notice->find(after, from);
  if (to == std::string::npos) return std::nullopt;
  return notice->substr(from, to - from);
}

}  // namespace ostrel::test
