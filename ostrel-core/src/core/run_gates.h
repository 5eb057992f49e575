// The checks and waits between the items of a run, shared by the messenger broadcast, the Avito
// outreach and the e-mail campaign: stop, pause, send window, daily limit, the pause after an item,
// the batch pause, and the success and reject lines. Each kind of run passes its own journal texts.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/gate_settings.h"
#include "core/pacer.h"
#include "core/random_source.h"

namespace ostrel::core {

// The journal texts of one kind of run. An empty text is not written.
struct GateTexts {
  std::string_view stopped;             // stop seen at the start of an item
  std::string_view stopped_after_wait;  // stop seen when the pause or the window wait ends
  std::string_view paused;              // the first time the pause flag holds the run
  std::string_view resumed;             // the pause flag cleared after `paused` was written
  std::string_view outside_window;      // {}: window_from, {}: window_to
  std::string_view daily_limit;         // {}: the limit
  // The same when some of this run's recipients failed: the retry control then repeats them too
  // and is named for both. Empty: `daily_limit`.
  std::string_view daily_limit_after_failures;
  std::string_view list_done_at_limit;  // {}: the limit, reached as the list ran out: nobody is left
  std::string_view pause;               // {}: the seconds of the pause after an item
  std::string_view batch_pause;         // {}: the seconds, {}: the items sent so far
};

// How the window wait and the pause after an item are waited: in one piece that neither flag
// interrupts, or in 1 s steps that end on stop. The batch pause is always in 1 s steps.
enum class GateWaits { Whole, WatchStop };

class RunGates {
 public:
  using Journal = std::function<void(const std::string&)>;

  RunGates(const GateTexts& texts, const GateSettings& settings, const std::atomic<bool>& stop,
           const std::atomic<bool>& pause, Pacer& pacing, RandomSource& random, Journal journal,
           GateWaits waits = GateWaits::Whole);

  // Stop, pause, send window and daily limit before an item that is to be sent, with `sent` items
  // sent in this run and `failed` of them refused; false ends the run, and `why_ended` then says
  // why, for the items it did not reach. A recipient who is to get nothing (excluded, a repeat)
  // passes no gate: a rest of such alone is no rest.
  bool pass(std::uint64_t sent, bool failed = false);
  const std::string& why_ended() const { return why_ended_; }

  // True when the stop flag is raised; writes `stopped`.
  bool stop_seen();
  // Holds the run in 500 ms steps while the pause flag is raised and the stop flag is not.
  void wait_while_paused();
  // Holds the run in 30 s looks while the send window is enabled and closed, until stop.
  void wait_for_window();
  // True when `sent` plus the day's earlier sends reach the daily limit; writes `daily_limit`, or
  // `daily_limit_after_failures` when `failed`.
  bool daily_limit_reached(std::uint64_t sent, bool failed = false);
  // At the end of the list: writes `list_done_at_limit` when `sent` has reached the daily limit, so
  // that a run the limit would have stopped had anyone been left says it is complete.
  void list_done(std::uint64_t sent);

  // The pause after an item: drawn between the bounds when the random pause is on, else
  // `own_secs`; nothing when it is 0.
  void pause_after(std::uint64_t own_secs);
  // The batch pause when `sent` has grown by a batch since the last one.
  void batch_pause(std::uint64_t sent);

  // Appends a success or reject line; one that cannot be written is told in the journal and the
  // run goes on.
  void add_line(const std::filesystem::path& file, std::string_view line);

 private:
  bool limit_reached(std::uint64_t sent) const;
  void say(std::string_view text);
  void wait_secs(std::uint64_t secs, bool watch_stop);

  const GateTexts& texts_;
  GateSettings settings_;
  bool waits_watch_stop_;
  const std::atomic<bool>& stop_;
  const std::atomic<bool>& pause_;
  Pacer& pacing_;
  RandomSource& random_;
  Journal journal_;
  std::uint64_t batch_mark_ = 0;
  std::string why_ended_;
};

// Why a run ended before an item, as the not-reached records give it.
inline constexpr std::string_view kEndedByStop = "остановлено пользователем";
inline constexpr std::string_view kEndedByDailyLimit = "дневной лимит {} исчерпан";

}  // namespace ostrel::core
