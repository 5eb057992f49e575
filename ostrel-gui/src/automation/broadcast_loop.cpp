// The messenger broadcast loop: login wait, then each recipient in list order with its
// gates (stop, pause, send window, daily limit, exclusion), up to two attempts, the journal
// lines the application reads the run's progress from, the success and reject files, and
// the pauses.
#include <algorithm>
#include <optional>
#include <unordered_map>

#include <fmt/format.h>

#include "automation/broadcast_run.h"
#include "automation/messenger_dialogues.h"
#include "automation/messenger_login.h"
#include "automation/run_loops.h"
#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/import.h"
#include "core/pacer.h"
#include "core/phone.h"
#include "core/recipient_identity.h"
#include "core/record_outcome.h"
#include "core/run_gates.h"
#include "core/run_progress.h"
#include "core/send_tally.h"
#include "core/send_window.h"
#include "core/stoppable_pacer.h"

namespace ostrel::gui::automation {
namespace {

using namespace std::chrono_literals;

constexpr auto kRetryWait = 3s;

constexpr core::GateTexts kGateTexts{
    .stopped = "Остановлено пользователем.",
    .stopped_after_wait = "",
    .paused = "⏸ Пауза — ожидание продолжения…",
    .resumed = "▶ Продолжаем.",
    .outside_window = "Вне окна отправки ({}:00–{}:00) — ожидание…",
    .daily_limit =
        "Достигнут дневной лимит {} — остальное перенесите на завтра: кнопка «Дослать остальным» в строке "
        "состояния отправит только тем, до кого не дошла очередь.",
    .daily_limit_after_failures =
        "Достигнут дневной лимит {} — остальное перенесите на завтра: кнопка «Повторить и дослать» в строке "
        "состояния отправит только тем, кому не удалось отправить, и тем, до кого не дошла очередь.",
    .list_done_at_limit =
        "Достигнут дневной лимит {}, но список пройден до конца: рассылка завершена, досылать некому.",
    .pause = "Пауза {} с…",
    .batch_pause = "Пакетная пауза {} с (после {} сообщений)…",
};

class Broadcast {
 public:
  Broadcast(const BroadcastParams& params, WebDriverSession& session, const RunContext& run, SelectorFile selectors)
      : params_(params),
        session_(session),
        pacing_(run.env.pace(), run.stop),
        env_(stoppable_env(run.env, pacing_)),
        run_{run.stop, run.pause, run.journal, run.data_folder, run.run_stamp, env_, run.files},
        selectors_(std::move(selectors)),
        page_{run_, params, selectors_},
        dialogues_(run.env.dialogues ? *run.env.dialogues : product_dialogues()),
        gates_(kGateTexts, params, run.stop, run.pause, pacing_, run.env.rng(),
               [&journal = run.journal](const std::string& line) { journal(line); }) {}

  BroadcastResult run() {
    if (auto ready = login_routine(params_.messenger)(session_, page_); !ready.ok()) return std::move(ready).error();
    if (params_.messenger == core::MessengerKind::Telegram && params_.image_path)
      say("Вложения поддерживаются только в WhatsApp — картинка пропущена.");

    for (std::size_t position = 0; position < params_.items.size(); ++position) {
      const BroadcastItem& item = params_.items[position];
      // Those who get nothing are passed over before the gates: a limit, a stop or a closed window
      // ahead of them alone would leave a rest with nobody in it.
      if (is_excluded(item)) {
        say(fmt::format("Пропуск {} (в списке исключений)", item.phone));
        add_file_line(run_.files.reject_lines, item.phone);
        (void)add_progress(core::ProgressStep::Excluded, item);
        add_record(item, std::string(core::kExcludedComment), false, core::RecordOutcome::Excluded);
        continue;
      }
      // One message per person, however the list spells them.
      if (const auto first = taken_.find(identity(item)); first != taken_.end()) {
        std::string comment = repeat_comment(first->second);
        say(fmt::format("Пропуск {} ({})", item.phone, comment));
        add_record(item, std::move(comment), false, core::RecordOutcome::Repeat);
        continue;
      }
      if (!gates_.pass(sent_count_, failed_)) return not_reached_from(position, gates_.why_ended());
      taken_.emplace(identity(item), item.phone);
      say(fmt::format("[{}/{}] {}", position + 1, params_.items.size(), item.phone));
      // Counted and listed before the page is touched: a run cut off from here on has this send
      // in the day's count and still lists this recipient.
      day_ = core::date_text(pacing_.local_now());
      if (auto counted = core::count_send(run_.files.counter, day_); !counted.ok())
        return end_unlisted(position, std::move(counted).error());
      if (auto begun = add_progress(core::ProgressStep::Begun, item); !begun.ok()) {
        uncount_send();
        return end_unlisted(position, std::move(begun).error());
      }
      auto outcome = dialogues_.send_one(session_, item, page_);
      if (!outcome.ok()) return end_unsent(position, std::move(outcome).error());
      if (outcome->kind == SendOutcome::Kind::Temporary && !run_.stop.load()) {
        say(fmt::format("Временная ошибка для {}: {} — повторная попытка через 3 с…", item.phone, outcome->text));
        pacing_.sleep_for(kRetryWait);
        // A stop during the wait keeps the first attempt's outcome.
        if (!run_.stop.load()) {
          outcome = dialogues_.send_one(session_, item, page_);
          if (!outcome.ok()) return end_unsent(position, std::move(outcome).error());
        }
      }
      finish(item, *outcome);
      gates_.pause_after(item.delay_secs);
      gates_.batch_pause(sent_count_);
    }
    gates_.list_done(sent_count_);
    return std::move(records_);
  }

 private:
  void say(std::string line) { run_.journal(std::move(line)); }

  // Every wait of the run, the page steps' too, goes through a pacer that a stop cuts short.
  static RunDependencies stoppable_env(const RunDependencies& env, core::Pacer& pacing) {
    RunDependencies out = env;
    out.pacing = &pacing;
    return out;
  }

  // A dialogue that failed ends the run on its error, unless a stop cut it off: then the run
  // ends as stopped. Its error is a chat page that did not open, so nothing went: the recipient
  // and those after it were not reached, and its counted send is taken back.
  BroadcastResult end_unsent(std::size_t position, core::Error error) {
    uncount_send();
    if (!run_.stop.load()) return end_before(position, std::move(error));
    say(std::string(kGateTexts.stopped));
    taken_.erase(identity(params_.items[position]));
    return not_reached_from(position, core::kEndedByStop);
  }

  // The run ends on `error` with the item at `position` taken but not written to: it is among
  // the rest.
  BroadcastResult end_before(std::size_t position, core::Error error) {
    taken_.erase(identity(params_.items[position]));
    add_not_reached(position, error.display());
    return {std::move(error), std::move(records_)};
  }

  // The run ends before the item at `position`: it and those after it get their records as not
  // reached, with the reason, for the report and the retry.
  BroadcastResult not_reached_from(std::size_t position, std::string_view reason) {
    add_not_reached(position, reason);
    return std::move(records_);
  }

  // User names are people only in Telegram; the other messengers read every entry as a number.
  bool user_names() const { return params_.messenger == core::MessengerKind::Telegram; }

  static std::string repeat_comment(std::string_view first) {
    return fmt::format("{}: тот же получатель, что {}", core::kRepeatMark, first);
  }

  std::string identity(const BroadcastItem& item) const {
    return core::recipient_identity(item.phone, params_.vip_full_number_mode, user_names());
  }

  // The rest keeps what it is: the excluded stay excluded and a person already taken stays a
  // repeat, so the retry of the rest writes to no one twice.
  void add_not_reached(std::size_t position, std::string_view reason) {
    const std::string at = core::now_hms(pacing_);
    for (std::size_t i = position; i < params_.items.size(); ++i) {
      const BroadcastItem& item = params_.items[i];
      std::string comment;
      core::RecordOutcome outcome = core::RecordOutcome::NotReached;
      if (is_excluded(item)) {
        comment = std::string(core::kExcludedComment);
        outcome = core::RecordOutcome::Excluded;
      } else if (const auto [first, added] = taken_.try_emplace(identity(item), item.phone); !added) {
        comment = repeat_comment(first->second);
        outcome = core::RecordOutcome::Repeat;
      } else {
        comment = fmt::format("{}: {}", core::kNotReachedMark, reason);
      }
      records_.push_back(core::DeliveryRecord{item.phone, std::move(comment), at, false, outcome});
    }
  }

  // A recipient the progress file could not take is not written to: no cut-off run could tell of it.
  BroadcastResult end_unlisted(std::size_t position, core::Error error) {
    say(error.display());
    return end_before(position, std::move(error));
  }

  core::Status add_progress(core::ProgressStep step, const BroadcastItem& item) {
    return core::append_progress(run_.files.progress_lines, step, item.phone);
  }

  bool is_excluded(const BroadcastItem& item) const {
    return core::is_excluded(item.phone, params_.excluded, params_.vip_full_number_mode, user_names());
  }

  void finish(const BroadcastItem& item, const SendOutcome& outcome) {
    switch (outcome.kind) {
      case SendOutcome::Kind::Sent: {
        ++sent_count_;
        say(fmt::format("Отправлено: {}", item.phone));
        add_file_line(run_.files.success_lines, item.phone);
        (void)add_progress(core::ProgressStep::Delivered, item);
        std::string comment;
        if (params_.wait_for_reply && !params_.check_only && item.reply_text && item.wait_secs != 0)
          comment = dialogues_.reply(session_, item, page_);
        add_record(item, std::move(comment), true, core::RecordOutcome::Delivered);
        break;
      }
      case SendOutcome::Kind::CheckOnly:
        say(fmt::format("Проверка OK (без отправки): {}", item.phone));
        (void)add_progress(core::ProgressStep::Checked, item);
        add_record(item, outcome.text, true, core::RecordOutcome::Delivered);
        break;
      case SendOutcome::Kind::Invalid:
      case SendOutcome::Kind::Temporary:
      case SendOutcome::Kind::Unconfirmed:
        say(fmt::format("Отказ {}: {}", item.phone, outcome.text));
        // A message that may have gone is no refusal: it stays out of the reject file, whose
        // numbers may be sent to again, and counts toward the daily limit as one that went.
        if (outcome.kind == SendOutcome::Kind::Unconfirmed) {
          (void)add_progress(core::ProgressStep::MayHaveGone, item);
          add_record(item, outcome.text, false, core::RecordOutcome::MayHaveGone);
          ++sent_count_;
          break;
        }
        uncount_send();
        failed_ = true;
        add_file_line(run_.files.reject_lines, item.phone);
        (void)add_progress(core::ProgressStep::Refused, item);
        add_record(item, outcome.text, false, core::RecordOutcome::Failed);
        break;
    }
  }

  void add_file_line(const std::filesystem::path& file, const std::string& phone) {
    gates_.add_line(file, fmt::format("{} , {}", core::now_hms(pacing_), phone));
  }

  void add_record(const BroadcastItem& item, std::string comment, bool sent, core::RecordOutcome outcome) {
    records_.push_back(core::DeliveryRecord{item.phone, std::move(comment), core::now_hms(pacing_), sent, outcome});
  }

  // The send counted before the page was touched surely did not go: it is taken back from the
  // day it was counted on.
  void uncount_send() { (void)core::uncount_send(run_.files.counter, day_); }

  const BroadcastParams& params_;
  WebDriverSession& session_;
  core::StoppablePacer pacing_;
  const RunDependencies env_;
  const RunContext run_;  // the entry point's, with env_ for its dependencies
  const SelectorFile selectors_;
  const BroadcastRun page_;
  MessengerDialogues& dialogues_;
  std::vector<core::DeliveryRecord> records_;
  // The people the run has gone to: identity to the entry as first listed.
  std::unordered_map<std::string, std::string> taken_;
  core::RunGates gates_;
  std::uint32_t sent_count_ = 0;
  // Some recipient was refused: the retry control then repeats them too.
  bool failed_ = false;
  // The local day the current recipient's send was counted on.
  std::string day_;
};

}  // namespace

BroadcastResult broadcast_loop(const BroadcastParams& params, WebDriverSession& session, const RunContext& run) {
  auto selectors = load_selectors(run.data_folder);  // once for the whole run
  if (!selectors.ok()) return std::move(selectors).error();
  return Broadcast(params, session, run, std::move(selectors).value()).run();
}

}  // namespace ostrel::gui::automation
