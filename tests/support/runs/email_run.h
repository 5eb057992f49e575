// The e-mail campaign over a scripted transport and instant waits: one run with its folder,
// draws and a trace of everything it does.
#pragma once

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/pacer.h"
#include "email_send/campaign.h"
#include "support/files/temp_dir.h"
#include "support/runs/scripted_random.h"

namespace ostrel::test::email_run {

using gui::email_send::EmailEventSink;
using gui::email_send::EmailItem;
using gui::email_send::EmailParams;
using gui::email_send::EmailRunDependencies;
using gui::email_send::EmailStatusEvent;
using gui::email_send::MailMessage;
using gui::email_send::run_email_campaign;
using gui::email_send::SmtpConfig;
using gui::email_send::SmtpSendResult;
using gui::email_send::SmtpTransport;

// Everything the loop does, in order: journal lines (with the status when there is one),
// waits, connection tests and sends.
using Trace = std::vector<std::string>;

// Instant waits with a scripted local hour. `on_sleep` runs after each wait with the total
// waited so far, to flip the stop and pause flags or move the hour.
class FakePacer final : public core::Pacer {
 public:
  explicit FakePacer(Trace& trace) : trace_(trace) {}
  void sleep_for(std::chrono::milliseconds d) override {
    trace_.push_back("wait " + std::to_string(d.count()));
    waited += d;
    if (on_sleep) on_sleep(waited);
  }
  core::SystemTime now() override { return at; }
  core::LocalTime local_now() override {
    core::LocalTime t;
    t.hour = hour;
    return t;
  }

  int hour = 12;
  core::SystemTime at = std::chrono::system_clock::now();  // what now() says
  std::chrono::milliseconds waited{0};
  std::function<void(std::chrono::milliseconds)> on_sleep;

 private:
  Trace& trace_;
};

// Replies of the fake transport, scripted per recipient address: each send takes the next
// reply of its address ("ok" when none is left).
struct FakeSmtp {
  core::Result<bool> test_result = true;
  std::map<std::string, std::deque<SmtpSendResult>> replies;
  std::vector<std::string> sent;     // envelope recipients of successful sends
  std::vector<std::string> letters;  // the data of every letter sent
  std::function<void(const std::string&)> on_send;
};

class FakeTransport final : public SmtpTransport {
 public:
  FakeTransport(FakeSmtp& smtp, Trace& trace) : smtp_(smtp), trace_(trace) {}
  core::Result<bool> test_connection(const std::atomic<bool>&) override {
    trace_.push_back("test");
    return smtp_.test_result;
  }
  SmtpSendResult send(const MailMessage& m, const std::atomic<bool>&) override {
    trace_.push_back("send " + m.envelope_to);
    smtp_.letters.push_back(m.data);
    if (smtp_.on_send) smtp_.on_send(m.envelope_to);
    auto& queue = smtp_.replies[m.envelope_to];
    if (queue.empty()) {
      smtp_.sent.push_back(m.envelope_to);
      return SmtpSendResult::success();
    }
    const SmtpSendResult r = queue.front();
    queue.pop_front();
    if (r.ok()) smtp_.sent.push_back(m.envelope_to);
    return r;
  }

 private:
  FakeSmtp& smtp_;
  Trace& trace_;
};

// The campaign's one random source as the tests script it: the letters' hex digits (Message-ID
// and MIME boundaries, each a draw below 16) from `letters`, real ones when none is set; every
// other draw (the pause lengths) from the source given. No pause here spans 16 seconds.
class RunRandom final : public core::RandomSource {
 public:
  explicit RunRandom(core::RandomSource& pauses) : pauses_(pauses) {}
  uint64_t below(uint64_t n) override {
    if (n != 16) return pauses_.below(n);
    return letters ? letters->below(n) : real_.below(n);
  }

  core::RandomSource* letters = nullptr;

 private:
  core::RandomSource& pauses_;
  core::SystemRandom real_;
};

inline SmtpSendResult fail(std::string text, bool permanent = false) {
  return SmtpSendResult::failure(std::move(text), permanent);
}

struct Harness {
  Trace trace;
  FakePacer pacing{trace};
  test::ScriptedRandom random;  // the pause draws
  RunRandom draws{random};      // what the campaign draws from
  FakeSmtp smtp;
  std::atomic<bool> stop{false};
  std::atomic<bool> pause{false};
  test::TempDir dir;
  EmailParams params;
  std::optional<core::Error> build_error;

  Harness() {
    params.smtp.host = "smtp.example.com";
    params.smtp.username = "user";
    params.smtp.from_email = "sender@example.com";
  }

  void letters(std::initializer_list<const char*> to, uint64_t pause_secs = 0) {
    for (const char* t : to) params.items.push_back(EmailItem{t, "Тема", "<p>Текст</p>", pause_secs});
  }

  core::Result<std::vector<core::DeliveryRecord>> run() {
    EmailRunDependencies services;
    services.make_transport = [this](const SmtpConfig&) -> core::Result<std::unique_ptr<SmtpTransport>> {
      if (build_error) return *build_error;
      return std::unique_ptr<SmtpTransport>(std::make_unique<FakeTransport>(smtp, trace));
    };
    services.pacing = &pacing;
    services.random = &draws;
    const EmailEventSink sink = [this](const std::string& line, std::optional<EmailStatusEvent> status) {
      trace.push_back(status ? fmt::format("{}:{} {}", status->index, status->code, line) : line);
    };
    return run_email_campaign(sink, params, stop, pause, dir.path(), "09_12_2025_14_05_", services);
  }

  std::string success_file() const { return test::read_all(dir / "Reports/Email_Успешно_09_12_2025_14_05_.txt"); }
  std::string reject_file() const { return test::read_all(dir / "Reject/Email_Отказы_09_12_2025_14_05_.txt"); }
};

}  // namespace ostrel::test::email_run
