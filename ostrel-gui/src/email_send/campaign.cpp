#include "email_send/campaign.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>

#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/recipient_identity.h"
#include "core/record_outcome.h"
#include "core/run_files.h"
#include "core/run_gates.h"
#include "core/run_progress.h"
#include "core/send_tally.h"
#include "core/send_window.h"
#include "core/time_format.h"
#include "core/unicode_text.h"
#include "email_send/letter.h"
#include "email_send/mailbox.h"

namespace ostrel::gui::email_send {
namespace {

constexpr const char* kConnected = "Соединение с SMTP установлено.";
constexpr const char* kNotConfirmed = "⚠ SMTP не подтвердил соединение — пробуем отправлять.";
constexpr const char* kNoConnection = "нет связи с SMTP-сервером: {}";
constexpr core::GateTexts kGateTexts{
    .stopped = "⏹ Остановлено пользователем.",
    .stopped_after_wait = "⏹ Остановлено пользователем.",
    .paused = "⏸ Пауза",
    .resumed = "",
    .outside_window = "🕒 Вне окна отправки ({}–{} ч) — ожидание…",
    .daily_limit =
        "Достигнут дневной лимит {} — остальное перенесите на завтра: кнопка «Дослать остальным» в строке "
        "состояния отправит только тем, до кого не дошла очередь.",
    .daily_limit_after_failures =
        "Достигнут дневной лимит {} — остальное перенесите на завтра: кнопка «Повторить и дослать» в строке "
        "состояния отправит только тем, кому не удалось отправить, и тем, до кого не дошла очередь.",
    .list_done_at_limit =
        "Достигнут дневной лимит {}, но список пройден до конца: рассылка завершена, досылать некому.",
    .pause = "",
    .batch_pause = "⏸ Пакетная пауза {} сек…",
};
constexpr const char* kProgress = "[{}/{}] {}";
constexpr const char* kSent = "✓ Отправлено {}";
constexpr const char* kFailed = "✗ Отказ {} — {}";
constexpr const char* kUnconfirmedLine = "⚠ {} — {}";
constexpr const char* kRejectLine = "{} , {}";
constexpr const char* kRepeatLine = "↷ Пропуск {} ({})";

constexpr auto kRetryWait = std::chrono::seconds(3);
constexpr int kAttempts = 2;

// By the reply code the transport read, never by digits in the text: a queue id may hold them.
bool is_permanent(const SmtpSendResult& r) {
  return r.permanent() || core::to_lower_unicode(r.text()).find("invalid") != std::string::npos;
}

// The wait before the second attempt, in 1 s steps; false when stop came meanwhile.
bool wait_for_retry(core::Pacer& pacing, const std::atomic<bool>& stop) {
  for (auto waited = std::chrono::seconds(0); waited < kRetryWait; waited += std::chrono::seconds(1)) {
    if (stop.load()) return false;
    pacing.sleep_for(std::chrono::seconds(1));
  }
  return !stop.load();
}

// Who a letter goes to: the mailbox's address, compared as the lists compare addresses.
std::string recipient_of(const EmailItem& item) {
  auto mailbox = parse_mailbox(item.to);
  return core::email_identity(mailbox.ok() ? std::string_view(mailbox->address) : std::string_view(item.to));
}

std::string repeat_comment(std::string_view first) {
  return fmt::format("{}: тот же адрес, что {}", core::kRepeatMark, first);
}

// The letters from `from` on, which the campaign ended before, as records that say why; a
// mailbox already taken stays a repeat, so the retry of the rest writes to no one twice.
void add_not_reached(std::vector<core::DeliveryRecord>& records, const EmailParams& params, size_t from,
                     std::string_view reason, core::Pacer& pacing,
                     std::unordered_map<std::string, std::string>& taken) {
  const std::string at = core::now_hms(pacing);
  for (size_t i = from; i < params.items.size(); ++i) {
    const EmailItem& item = params.items[i];
    const auto [first, added] = taken.try_emplace(recipient_of(item), item.to);
    records.push_back(core::DeliveryRecord{
        item.to, added ? fmt::format("{}: {}", core::kNotReachedMark, reason) : repeat_comment(first->second), at,
        false, added ? core::RecordOutcome::NotReached : core::RecordOutcome::Repeat});
  }
}

}  // namespace

core::Result<std::vector<core::DeliveryRecord>> run_email_campaign(
    const EmailEventSink& sink, const EmailParams& params, const std::atomic<bool>& stop,
    const std::atomic<bool>& pause, const std::filesystem::path& data_dir, std::string_view run_stamp) {
  return run_email_campaign(sink, params, stop, pause, data_dir, run_stamp, EmailRunDependencies{});
}

core::Result<std::vector<core::DeliveryRecord>> run_email_campaign(
    const EmailEventSink& sink, const EmailParams& params, const std::atomic<bool>& stop,
    const std::atomic<bool>& pause, const std::filesystem::path& data_dir, std::string_view run_stamp,
    const EmailRunDependencies& services) {
  core::Pacer& pacing = services.pace();
  core::RandomSource& rng = services.rng();
  auto log = [&](const std::string& line) { sink(line, std::nullopt); };

  // A folder that cannot be made is told with each line meant for it (core::RunGates::add_line).
  auto made = core::make_run_files(data_dir, core::RunKind::Email, run_stamp);
  const core::RunFiles files = made.ok() ? *made : core::run_files(data_dir, core::RunKind::Email, run_stamp);
  const auto& success_file = files.success_lines;
  const auto& reject_file = files.reject_lines;

  auto transport = services.make_transport ? services.make_transport(params.smtp) : build_transport(params.smtp);
  if (!transport.ok()) return std::move(transport).error();
  auto tested = (*transport)->test_connection(stop);
  // A stop during the test ends the run at its first letter, as any stop does.
  if (!tested.ok() && !stop.load()) return core::make_error(fmt::format(kNoConnection, tested.error().display()));
  if (tested.ok()) log(*tested ? kConnected : kNotConfirmed);

  const size_t total = params.items.size();
  std::vector<core::DeliveryRecord> records;
  records.reserve(total);
  uint64_t sent = 0;
  bool failed = false;  // some letter was refused: the retry control then repeats it too
  // Each wait is at most 1 s.
  core::RunGates gates(kGateTexts, params, stop, pause, pacing, rng, log, core::GateWaits::WatchStop);
  // One letter per mailbox, however the list spells it: identity to the address as first listed.
  std::unordered_map<std::string, std::string> taken;

  for (size_t i = 0; i < total; ++i) {
    const EmailItem& item = params.items[i];
    // A repeat gets no letter, so it is passed over before the gates: a limit or a stop ahead of
    // repeats alone would leave a rest with nobody in it.
    if (const auto first = taken.find(recipient_of(item)); first != taken.end()) {
      std::string comment = repeat_comment(first->second);
      log(fmt::format(kRepeatLine, item.to, comment));
      records.push_back(
          core::DeliveryRecord{item.to, std::move(comment), core::now_hms(pacing), false, core::RecordOutcome::Repeat});
      continue;
    }
    if (!gates.pass(sent, failed)) {
      add_not_reached(records, params, i, gates.why_ended(), pacing, taken);
      return records;
    }
    taken.emplace(recipient_of(item), item.to);
    sink(fmt::format(kProgress, i + 1, total, item.to), EmailStatusEvent{i, kEmailInProgress});
    // Counted and listed before the letter goes: a campaign cut off from here on has it in the
    // day's count and still lists this address. A letter the counter could not keep is not sent:
    // the limit could no longer hold.
    const std::string day = core::date_text(pacing.local_now());
    core::Status kept = core::count_send(files.counter, day);
    if (kept.ok()) {
      kept = core::append_progress(files.progress_lines, core::ProgressStep::Begun, item.to);
      if (!kept.ok()) (void)core::uncount_send(files.counter, day);
    }
    if (!kept.ok()) {
      log(kept.error().display());
      taken.erase(recipient_of(item));  // not written to: it is among the rest
      add_not_reached(records, params, i, kept.error().display(), pacing, taken);
      return records;
    }

    bool ok = false;
    bool unconfirmed = false;
    std::string failure;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
      auto message = build_message(item, params, pacing.now(), rng);
      if (!message.ok()) {
        failure = message.error().display();
        break;
      }
      const SmtpSendResult r = (*transport)->send(*message, stop);
      if (r.ok()) {
        ok = true;
        break;
      }
      // A letter that may have arrived is never sent again.
      if (r.unconfirmed()) {
        unconfirmed = true;
        failure = fmt::format("{} ({})", kUnconfirmedNote, r.text());
        break;
      }
      failure = r.text();
      if (r.stopped() || is_permanent(r) || attempt == kAttempts || !wait_for_retry(pacing, stop)) break;
    }

    // A letter that may have arrived counts toward the daily limit as one that did; one that
    // surely did not is taken back from the day it was counted on.
    if (ok || unconfirmed) {
      ++sent;
    } else {
      failed = true;
      (void)core::uncount_send(files.counter, day);
    }
    if (ok) {
      records.push_back(core::DeliveryRecord{item.to, "", core::now_hms(pacing), true, core::RecordOutcome::Delivered});
      sink(fmt::format(kSent, item.to), EmailStatusEvent{i, kEmailSent});
      gates.add_line(success_file, item.to);
      (void)core::append_progress(files.progress_lines, core::ProgressStep::Delivered, item.to);
    } else {
      records.push_back(
          core::DeliveryRecord{item.to, failure, core::now_hms(pacing), false,
                               unconfirmed ? core::RecordOutcome::MayHaveGone : core::RecordOutcome::Failed});
      sink(fmt::format(fmt::runtime(unconfirmed ? kUnconfirmedLine : kFailed), item.to, failure),
           EmailStatusEvent{i, kEmailFailed});
      // A letter that may have arrived is no refusal: the reject file, whose addresses may be
      // written to again, leaves it out.
      if (!unconfirmed) gates.add_line(reject_file, fmt::format(kRejectLine, item.to, failure));
      (void)core::append_progress(files.progress_lines,
                                  unconfirmed ? core::ProgressStep::MayHaveGone : core::ProgressStep::Refused, item.to);
    }
    if (i + 1 < total && !stop.load()) {
      gates.pause_after(item.pause_secs);
      gates.batch_pause(sent);
    }
  }
  gates.list_done(sent);
  return records;
}

}  // namespace ostrel::gui::email_send
