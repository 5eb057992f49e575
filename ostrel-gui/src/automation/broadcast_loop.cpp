// The messenger broadcast loop: login wait, then each recipient in list order with its
// gates (stop, pause, send window, daily limit, exclusion), up to two attempts, the journal
// lines the application reads the run's progress from, the success and reject files, and
// the pauses.
#include <algorithm>

#include <fmt/format.h>

#include "automation/messenger_dialogues.h"
#include "automation/messenger_login.h"
#include "automation/run_helpers.h"
#include "automation/run_loops.h"
#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/phone.h"

namespace ostrel::gui::automation {
namespace {

using namespace std::chrono_literals;

constexpr auto kPausePoll = 500ms;
constexpr auto kWindowPoll = 30s;
constexpr auto kRetryWait = 3s;
constexpr auto kBatchStep = 1s;

class Broadcast {
 public:
  Broadcast(const BroadcastParams& params, WebDriverSession& session, const RunContext& run)
      : params_(params),
        session_(session),
        run_(run),
        pacing_(run.env.pace()),
        dialogues_(run.env.dialogues ? *run.env.dialogues : product_dialogues()),
        success_file_(run.data_folder / "Reports" / core::path_from_utf8(fmt::format("Успешно_{}.txt", run.run_stamp))),
        reject_file_(run.data_folder / "Reject" / core::path_from_utf8(fmt::format("Отказы_{}.txt", run.run_stamp))) {}

  BroadcastResult run() {
    if (auto ready =
            wait_messenger_ready(params_.messenger, session_, run_.stop, run_.journal, run_.data_folder, run_.env);
        !ready.ok())
      return std::move(ready).error();
    if (params_.messenger == core::MessengerKind::Telegram && params_.image_path)
      say("Вложения поддерживаются только в WhatsApp — картинка пропущена.");
    (void)core::make_directories(run_.data_folder / "Reports");
    (void)core::make_directories(run_.data_folder / "Reject");
    auto selectors = load_selectors(run_.data_folder);
    if (!selectors.ok()) return std::move(selectors).error();
    selectors_ = std::move(selectors).value();

    for (std::size_t position = 0; position < params_.items.size(); ++position) {
      const BroadcastItem& item = params_.items[position];
      if (!pass_gates(item)) return std::move(records_);
      if (is_excluded(item)) {
        say(fmt::format("Пропуск {} (в списке исключений)", item.phone));
        add_file_line(reject_file_, item.phone);
        add_record(item, "Исключён (файл отказных)", false);
        continue;
      }
      say(fmt::format("[{}/{}] {}", position + 1, params_.items.size(), item.phone));
      auto outcome = dialogues_.send_one(session_, params_, item, run_.data_folder, run_.env);
      if (!outcome.ok()) return {std::move(outcome).error(), std::move(records_)};
      if (outcome->kind == SendOutcome::Kind::Temporary && !run_.stop.load()) {
        say(fmt::format("Временная ошибка для {}: {} — повторная попытка через 3 с…", item.phone, outcome->text));
        pacing_.sleep_for(kRetryWait);
        outcome = dialogues_.send_one(session_, params_, item, run_.data_folder, run_.env);
        if (!outcome.ok()) return {std::move(outcome).error(), std::move(records_)};
      }
      finish(item, *outcome);
      pause_after(item);
      batch_pause();
    }
    return std::move(records_);
  }

 private:
  void say(std::string line) { run_.journal(std::move(line)); }

  // Stop, pause, send window and daily limit before a recipient; false ends the run.
  bool pass_gates(const BroadcastItem&) {
    if (run_.stop.load()) {
      say("Остановлено пользователем.");
      return false;
    }
    bool pause_announced = false;
    while (run_.pause.load() && !run_.stop.load()) {
      if (!pause_announced) {
        say("⏸ Пауза — ожидание продолжения…");
        pause_announced = true;
      }
      pacing_.sleep_for(kPausePoll);
    }
    if (pause_announced) say("▶ Продолжаем.");
    if (run_.stop.load()) return false;

    if (params_.window_enabled) {
      bool window_announced = false;
      while (!core::in_send_window(pacing_, params_.window_from, params_.window_to) && !run_.stop.load()) {
        if (!window_announced) {
          say(fmt::format("Вне окна отправки ({}:00–{}:00) — ожидание…", params_.window_from, params_.window_to));
          window_announced = true;
        }
        pacing_.sleep_for(kWindowPoll);
      }
      if (run_.stop.load()) return false;
    }

    if (params_.daily_limit != 0 &&
        std::uint64_t{sent_count_} + params_.sent_today >= std::uint64_t{params_.daily_limit}) {
      say(fmt::format("Достигнут дневной лимит {} — остальное перенесите на завтра.", params_.daily_limit));
      return false;
    }
    return true;
  }

  bool is_excluded(const BroadcastItem& item) const {
    if (params_.excluded.empty()) return false;
    const auto number = core::normalize_phone(item.phone, params_.vip_full_number_mode);
    return (number && params_.excluded.count(*number) != 0) || params_.excluded.count(item.phone) != 0;
  }

  void finish(const BroadcastItem& item, const SendOutcome& outcome) {
    switch (outcome.kind) {
      case SendOutcome::Kind::Sent: {
        ++sent_count_;
        say(fmt::format("Отправлено: {}", item.phone));
        add_file_line(success_file_, item.phone);
        std::string comment;
        if (params_.wait_for_reply && !params_.check_only && item.reply_text && item.wait_secs != 0)
          comment = dialogues_.reply(session_, params_, item, selectors_, run_.data_folder, run_.stop, run_.journal,
                                     run_.env);
        add_record(item, std::move(comment), true);
        break;
      }
      case SendOutcome::Kind::CheckOnly:
        say(fmt::format("Проверка OK (без отправки): {}", item.phone));
        add_record(item, outcome.text, true);
        break;
      case SendOutcome::Kind::Invalid:
      case SendOutcome::Kind::Temporary:
        say(fmt::format("Отказ {}: {}", item.phone, outcome.text));
        add_file_line(reject_file_, item.phone);
        add_record(item, outcome.text, false);
        break;
    }
  }

  // A line that cannot be written is told in the journal; the run and its records go on.
  void add_file_line(const std::filesystem::path& file, const std::string& phone) {
    auto written = core::append_line(file, fmt::format("{} , {}", core::now_hms(pacing_), phone));
    if (!written.ok())
      say(fmt::format("Не удалось записать строку в файл {}: {}", core::path_display(file), written.error().display()));
  }

  void add_record(const BroadcastItem& item, std::string comment, bool sent) {
    records_.push_back(core::DeliveryRecord{item.phone, std::move(comment), core::now_hms(pacing_), sent});
  }

  void pause_after(const BroadcastItem& item) {
    std::uint64_t secs = item.delay_secs;
    if (params_.random_pause) {
      const auto lo = std::min(params_.pause_min_secs, params_.pause_max_secs);
      const auto hi = std::max(params_.pause_min_secs, params_.pause_max_secs);
      secs = hi == 0 ? 0 : core::random_in_range(run_.env.rng(), lo, hi);
    }
    if (secs == 0) return;
    say(fmt::format("Пауза {} с…", secs));
    pacing_.sleep_for(std::chrono::seconds(secs));
  }

  void batch_pause() {
    if (params_.batch_size == 0 || params_.batch_pause_secs == 0) return;
    if (std::uint64_t{sent_count_} < std::uint64_t{params_.batch_size} + batch_mark_) return;
    batch_mark_ = sent_count_;
    say(fmt::format("Пакетная пауза {} с (после {} сообщений)…", params_.batch_pause_secs, sent_count_));
    for (std::uint64_t step = 0; step < params_.batch_pause_secs; ++step) {
      if (run_.stop.load()) break;
      pacing_.sleep_for(kBatchStep);
    }
  }

  const BroadcastParams& params_;
  WebDriverSession& session_;
  const RunContext& run_;
  core::Pacer& pacing_;
  MessengerDialogues& dialogues_;
  const std::filesystem::path success_file_;
  const std::filesystem::path reject_file_;
  SelectorFile selectors_;
  std::vector<core::DeliveryRecord> records_;
  std::uint32_t sent_count_ = 0;
  std::uint32_t batch_mark_ = 0;
};

}  // namespace

BroadcastResult broadcast_loop(const BroadcastParams& params, WebDriverSession& session, const RunContext& run) {
  return Broadcast(params, session, run).run();
}

}  // namespace ostrel::gui::automation
