/*
 * Times the e-mail side of a broadcast: building personalised letters with a 1 MiB attachment, one
 * at a time and ten thousand in one pass, turning about 64 KiB of HTML into plain text and, when
 * test support is built, a whole 1,000-letter campaign against a local SMTP server. Every letter
 * comes from personalised(i), so each index yields its own recipient, subject and code. The
 * attachment file is made once and shared by every benchmark that calls params_with_attachment.
 */
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "email_send/campaign.h"
#include "email_send/html_to_text.h"
#include "email_send/letter.h"

#ifdef OSTREL_HAVE_TEST_SUPPORT
#include "support/files/temp_dir.h"
#include "support/servers/smtp_server.h"
#endif

namespace {

using namespace ostrel;

std::filesystem::path attachment_1mib() {
  // The function-local static runs the lambda only on the first call, so the 1 MiB file is written
  // once per process and later calls return the same path.
  static const std::filesystem::path path = [] {
    const auto p = std::filesystem::temp_directory_path() / "ostrel-bench-прайс.pdf";
    std::string bytes(1 << 20, '\0');
    // Fills the buffer from a product of each index instead of leaving it all zeros, so the
    // attachment is not one repeated byte.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 24);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }();
  return path;
}

gui::email_send::EmailItem personalised(size_t i) {
  // The name, subject and body all embed i. The code is i * 7919 padded to eight digits, so i = 3
  // gives 00023757, and the discount is i % 50 percent.
  return gui::email_send::EmailItem{
      fmt::format("Клиент {} <client{}@example.org>", i, i), fmt::format("Иван {}, для вас скидка {}% 🎉", i, i % 50),
      fmt::format("<p>Здравствуйте, Иван {}!</p><p>Ваш персональный код: <b>{:08}</b>.</p>"
                  "<p>Ждём вас в магазине &laquo;Велисто&raquo;.</p>",
                  i, i * 7919),
      0};
}

gui::email_send::EmailParams params_with_attachment() {
  gui::email_send::EmailParams p;
  p.smtp.from_email = "sender@example.com";
  p.smtp.from_name = "Отдел продаж";
  p.unsubscribe = "unsub@example.com";
  p.attachments = {attachment_1mib()};
  return p;
}

// One personalised letter with a 1 MiB attachment, read from disk each time.
void BM_BuildLetterWith1MiBAttachment(benchmark::State& state) {
  const auto params = params_with_attachment();
  size_t i = 0;
  for (auto _ : state) {
    // Takes a fresh timestamp and the thread's random source on each call, and i++ makes every
    // iteration a different letter.
    auto m = gui::email_send::build_message(personalised(i++), params, std::chrono::system_clock::now(),
                                            core::thread_random());
    // Keeps the built message live so the build is not optimised away.
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_BuildLetterWith1MiBAttachment)->Unit(benchmark::kMillisecond);

// 10,000 such letters in one go.
void BM_Build10000LettersWith1MiBAttachment(benchmark::State& state) {
  const auto params = params_with_attachment();
  for (auto _ : state) {
    for (size_t i = 0; i < 10000; ++i) {
      auto m = gui::email_send::build_message(personalised(i), params, std::chrono::system_clock::now(),
                                              core::thread_random());
      benchmark::DoNotOptimize(m);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10000);
}
// A single iteration of 10,000 builds, reported in seconds.
BENCHMARK(BM_Build10000LettersWith1MiBAttachment)->Unit(benchmark::kSecond)->Iterations(1);

void BM_HtmlToText(benchmark::State& state) {
  std::string html;
  // Whole paragraphs are appended until the text reaches 64 KiB, so it ends slightly above that
  // size. The throughput uses this actual size.
  for (int i = 0; html.size() < 64 * 1024; ++i)
    html +=
        fmt::format("<p style=\"color:#333\">Абзац {} &amp; текст   с <b>жирным</b> словом<br>и переносом.</p>\n\n", i);
  for (auto _ : state) benchmark::DoNotOptimize(gui::email_send::html_to_text(html));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(html.size()));
}
BENCHMARK(BM_HtmlToText);

#ifdef OSTREL_HAVE_TEST_SUPPORT
// A campaign of 1,000 letters with no pauses against a local aiosmtpd (plain, with login),
// one connection per letter.
void BM_Campaign1000LettersLocalSmtp(benchmark::State& state) {
  for (auto _ : state) {
    // Keeps starting the server, making the folder and filling the params out of the measured
    // time, so only run_email_campaign is timed.
    state.PauseTiming();
    test::SmtpServer server("bench");
    test::TempDir data;
    gui::email_send::EmailParams p;
    p.smtp.host = "127.0.0.1";
    p.smtp.port = server.port();
    p.smtp.encryption = "none";
    p.smtp.username = "user";
    p.smtp.password = "secret";
    p.smtp.from_email = "sender@example.com";
    for (size_t i = 0; i < 1000; ++i) p.items.push_back(personalised(i));
    // Neither flag is set here, so the campaign runs to its end without stopping or pausing.
    std::atomic<bool> stop{false}, pause{false};
    size_t sent = 0;
    const gui::email_send::EmailEventSink sink = [&](const std::string&,
                                                     std::optional<gui::email_send::EmailStatusEvent> s) {
      // Counts only events that carry the sent code. A campaign that returns ok but sent fewer
      // than 1,000 letters is still reported as failed below.
      if (s && s->code == gui::email_send::kEmailSent) ++sent;
    };
    state.ResumeTiming();
    auto r = gui::email_send::run_email_campaign(sink, p, stop, pause, data.path(), "bench_");
    state.PauseTiming();
    if (!r.ok() || sent != 1000) state.SkipWithError("campaign failed");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}
// Reports wall-clock time, since much of a send waits on the socket and the server rather than
// using this thread's CPU.
BENCHMARK(BM_Campaign1000LettersLocalSmtp)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
#endif

}  // namespace
