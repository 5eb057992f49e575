#include "email_send/campaign.h"

#include <fmt/format.h>

#include <algorithm>

#include "email_send/letter.h"
#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/send_window.h"
#include "core/time_format.h"
#include "core/unicode_text.h"

namespace ostrel::gui::email_send {
namespace {

constexpr const char* kConnected = "Соединение с SMTP установлено.";
constexpr const char* kNotConfirmed = "⚠ SMTP не подтвердил соединение — пробуем отправлять.";
constexpr const char* kNoConnection = "нет связи с SMTP-сервером: {}";
constexpr const char* kStopped = "⏹ Остановлено пользователем.";
constexpr const char* kPaused = "⏸ Пауза";
constexpr const char* kOutsideWindow = "🕒 Вне окна отправки ({}–{} ч) — ожидание…";
constexpr const char* kDailyLimit = "Достигнут дневной лимит {} — остальное на завтра.";
constexpr const char* kProgress = "[{}/{}] {}";
constexpr const char* kSent = "✓ Отправлено {}";
constexpr const char* kFailed = "✗ Отказ {} — {}";
constexpr const char* kBatchPause = "⏸ Пакетная пауза {} сек…";
constexpr const char* kRejectLine = "{} , {}";

constexpr auto kPausePoll = std::chrono::milliseconds(500);
constexpr uint64_t kWindowRecheckSecs = 30;
constexpr auto kRetryWait = std::chrono::seconds(3);
constexpr int kAttempts = 2;

bool is_permanent(const SmtpSendResult& r) {
  if (r.permanent()) return true;
  const std::string& text = r.text();
  return core::to_lower_unicode(text).find("invalid") != std::string::npos || text.find("550") != std::string::npos ||
         text.find("553") != std::string::npos;
}

uint64_t pause_after(const EmailParams& p, const EmailItem& item, core::RandomSource& rng) {
  if (!p.random_pause) return item.pause_secs;
  const uint64_t lo = std::min(p.pause_min_secs, p.pause_max_secs);
  const uint64_t hi = std::max(p.pause_min_secs, p.pause_max_secs);
  if (hi == 0) return 0;
  return core::random_in_range(rng, lo, hi);
}

}  // namespace

void interruptible_sleep(const std::atomic<bool>& stop, uint64_t seconds) {
  interruptible_sleep(stop, seconds, core::system_pacer());
}

void interruptible_sleep(const std::atomic<bool>& stop, uint64_t seconds, core::Pacer& pacer) {
  for (uint64_t i = 0; i < seconds; ++i) {
    if (stop.load()) return;
    pacer.sleep_for(std::chrono::seconds(1));
  }
}

core::Result<std::vector<core::DeliveryRecord>> run_email_campaign(const EmailEventSink& sink, const EmailParams& params,
                                                                   const std::atomic<bool>& stop,
                                                                   const std::atomic<bool>& pause,
                                                                   const std::filesystem::path& data_dir,
                                                                   std::string_view run_stamp) {
  return run_email_campaign(sink, params, stop, pause, data_dir, run_stamp, EmailRunDependencies{});
}

core::Result<std::vector<core::DeliveryRecord>> run_email_campaign(const EmailEventSink& sink, const EmailParams& params,
                                                                   const std::atomic<bool>& stop,
                                                                   const std::atomic<bool>& pause,
                                                                   const std::filesystem::path& data_dir,
                                                                   std::string_view run_stamp,
                                                                   const EmailRunDependencies& services) {
  core::Pacer& pacer = services.pacer ? *services.pacer : core::system_pacer();
  core::RandomSource& rng = services.random ? *services.random : core::thread_random();
  auto log = [&](const std::string& line) { sink(line, std::nullopt); };

  const auto reports = data_dir / "Reports";
  const auto rejects = data_dir / "Reject";
  (void)core::make_directories(reports);
  (void)core::make_directories(rejects);
  const auto success_file = reports / core::path_from_utf8(fmt::format("Email_Успешно_{}.txt", run_stamp));
  const auto reject_file = rejects / core::path_from_utf8(fmt::format("Email_Отказы_{}.txt", run_stamp));

  auto transport = services.make_transport ? services.make_transport(params.smtp) : build_transport(params.smtp);
  if (!transport.ok()) return std::move(transport).error();
  auto tested = (*transport)->test_connection();
  if (!tested.ok()) return core::make_error(fmt::format(kNoConnection, tested.error().display()));
  log(*tested ? kConnected : kNotConfirmed);

  const size_t total = params.items.size();
  std::vector<core::DeliveryRecord> records;
  records.reserve(total);
  uint64_t sent = 0;
  uint64_t batch_mark = 0;

  for (size_t i = 0; i < total; ++i) {
    const EmailItem& item = params.items[i];
    if (stop.load()) {
      log(kStopped);
      return records;
    }
    bool pause_told = false;
    while (pause.load() && !stop.load()) {
      if (!pause_told) log(kPaused);
      pause_told = true;
      pacer.sleep_for(kPausePoll);
    }
    if (params.window_enabled) {
      bool window_told = false;
      while (!stop.load() &&
             !core::in_send_window(pacer, params.window_from, params.window_to)) {
        if (!window_told) log(fmt::format(kOutsideWindow, params.window_from, params.window_to));
        window_told = true;
        // The window is looked at every 30 s, the stop flag every second.
        interruptible_sleep(stop, kWindowRecheckSecs, pacer);
      }
    }
    if (stop.load()) {
      log(kStopped);
      return records;
    }
    if (params.daily_limit != 0 && sent + params.sent_today >= params.daily_limit) {
      log(fmt::format(kDailyLimit, params.daily_limit));
      return records;
    }
    sink(fmt::format(kProgress, i + 1, total, item.to), EmailStatusEvent{i, kEmailInProgress});

    bool ok = false;
    std::string failure;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
      auto message = build_message(item, params);
      if (!message.ok()) {
        failure = message.error().display();
        break;
      }
      const SmtpSendResult r = (*transport)->send(*message);
      if (r.ok()) {
        ok = true;
        break;
      }
      failure = r.text();
      if (is_permanent(r) || attempt == kAttempts) break;
      pacer.sleep_for(kRetryWait);
    }

    if (ok) {
      ++sent;
      (void)core::append_line(success_file, item.to);
      records.push_back(core::DeliveryRecord{item.to, "", core::now_hms(pacer), true});
      sink(fmt::format(kSent, item.to), EmailStatusEvent{i, kEmailSent});
    } else {
      (void)core::append_line(reject_file, fmt::format(kRejectLine, item.to, failure));
      records.push_back(core::DeliveryRecord{item.to, failure, core::now_hms(pacer), false});
      sink(fmt::format(kFailed, item.to, failure), EmailStatusEvent{i, kEmailFailed});
    }

    if (i + 1 < total && !stop.load()) {
      interruptible_sleep(stop, pause_after(params, item, rng), pacer);
      if (params.batch_size != 0 && params.batch_pause_secs != 0 && sent >= batch_mark + params.batch_size) {
        batch_mark = sent;
        log(fmt::format(kBatchPause, params.batch_pause_secs));
        interruptible_sleep(stop, params.batch_pause_secs, pacer);
      }
    }
  }
  return records;
}

}  // namespace ostrel::gui::email_send
