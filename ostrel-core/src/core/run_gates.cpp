/*
 * Implements the gates a run passes around each item: it reads stop and pause flags owned by the
 * caller, sleeps through the given Pacer and writes journal lines through the Journal callback.
 * pass chains the before-item checks in a fixed order and leaves the reason in why_ended_; the
 * loop calls pause_after, batch_pause and add_line around each send. Besides why_ended_, only
 * batch_mark_ carries state from one call to the next.
 */
#include "core/run_gates.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/send_window.h"

namespace ostrel::core {
namespace {

using namespace std::chrono_literals;

constexpr auto kPausePoll = 500ms;
// The window is looked at every 30 s, so a run resumes up to 30 s after the window opens.
constexpr std::uint64_t kWindowLookSecs = 30;
constexpr const char* kLineNotWritten = "Не удалось записать строку в файл {}: {}";

}  // namespace

// texts, stop, pause, pacing and random are held by reference and must outlive the gates; settings
// is copied.
RunGates::RunGates(const GateTexts& texts, const GateSettings& settings, const std::atomic<bool>& stop,
                   const std::atomic<bool>& pause, Pacer& pacing, RandomSource& random, Journal journal,
                   GateWaits waits)
    : texts_(texts),
      settings_(settings),
      waits_watch_stop_(waits == GateWaits::WatchStop),
      stop_(stop),
      pause_(pause),
      pacing_(pacing),
      random_(random),
      journal_(std::move(journal)) {}

// The reason is set to stop first, so every early false caused by stop carries it; the daily limit
// replaces it, and passing clears it.
bool RunGates::pass(std::uint64_t sent, bool failed) {
  why_ended_ = kEndedByStop;
  if (stop_seen()) return false;
  wait_while_paused();
  wait_for_window();
  // Looked at again because both waits can end on stop.
  if (stop_.load()) {
    say(texts_.stopped_after_wait);
    return false;
  }
  if (daily_limit_reached(sent, failed)) {
    why_ended_ = fmt::format(fmt::runtime(kEndedByDailyLimit), settings_.daily_limit);
    return false;
  }
  why_ended_.clear();
  return true;
}

bool RunGates::stop_seen() {
  if (!stop_.load()) return false;
  say(texts_.stopped);
  return true;
}

void RunGates::wait_while_paused() {
  bool announced = false;
  // resumed is written whenever paused was, even when it was stop that ended the wait.
  while (pause_.load() && !stop_.load()) {
    if (!announced) say(texts_.paused);
    announced = true;
    pacing_.sleep_for(kPausePoll);
  }
  if (announced) say(texts_.resumed);
}

void RunGates::wait_for_window() {
  if (!settings_.window_enabled) return;
  bool announced = false;
  // outside_window is written once per wait; with GateWaits::Whole, each 30 s sleep runs to its
  // end even after stop.
  while (!stop_.load() && !in_send_window(pacing_, settings_.window_from, settings_.window_to)) {
    if (!announced && !texts_.outside_window.empty())
      say(fmt::format(fmt::runtime(texts_.outside_window), settings_.window_from, settings_.window_to));
    announced = true;
    wait_secs(kWindowLookSecs, waits_watch_stop_);
  }
}

// The failures text is used only when failed is set and that text is not empty.
bool RunGates::daily_limit_reached(std::uint64_t sent, bool failed) {
  if (!limit_reached(sent)) return false;
  const std::string_view text =
      failed && !texts_.daily_limit_after_failures.empty() ? texts_.daily_limit_after_failures : texts_.daily_limit;
  if (!text.empty()) say(fmt::format(fmt::runtime(text), settings_.daily_limit));
  return true;
}

void RunGates::list_done(std::uint64_t sent) {
  if (limit_reached(sent) && !texts_.list_done_at_limit.empty())
    say(fmt::format(fmt::runtime(texts_.list_done_at_limit), settings_.daily_limit));
}

// A limit of 0 means none. With limit 50 and 45 sent earlier today, sent = 5 gives 50 >= 50:
// reached.
bool RunGates::limit_reached(std::uint64_t sent) const {
  return settings_.daily_limit != 0 && sent + settings_.sent_today >= settings_.daily_limit;
}

// Bounds given in reverse are swapped: min 20 and max 10 draw with lo 10 and hi 20. hi == 0 means
// no pause even with the random pause on.
void RunGates::pause_after(std::uint64_t own_secs) {
  std::uint64_t secs = own_secs;
  if (settings_.random_pause) {
    const std::uint64_t lo = std::min(settings_.pause_min_secs, settings_.pause_max_secs);
    const std::uint64_t hi = std::max(settings_.pause_min_secs, settings_.pause_max_secs);
    secs = hi == 0 ? 0 : random_in_range(random_, lo, hi);
  }
  if (secs == 0) return;
  if (!texts_.pause.empty()) say(fmt::format(fmt::runtime(texts_.pause), secs));
  wait_secs(secs, waits_watch_stop_);
}

// With batch 10: mark 0, sent 10 pauses and sets mark 10, and the next pause comes at 20. If sent
// jumps from 9 to 13, the pause comes at 13 and the next at 23.
void RunGates::batch_pause(std::uint64_t sent) {
  if (settings_.batch_size == 0 || settings_.batch_pause_secs == 0) return;
  if (sent < batch_mark_ + settings_.batch_size) return;
  batch_mark_ = sent;
  if (!texts_.batch_pause.empty()) say(fmt::format(fmt::runtime(texts_.batch_pause), settings_.batch_pause_secs, sent));
  wait_secs(settings_.batch_pause_secs, true);
}

// A failed append is written to the journal and not returned, so the run goes on.
void RunGates::add_line(const std::filesystem::path& file, std::string_view line) {
  auto written = append_line(file, line);
  if (!written.ok()) say(fmt::format(kLineNotWritten, path_display(file), written.error().display()));
}

void RunGates::say(std::string_view text) {
  if (!text.empty()) journal_(std::string(text));
}

// With watch_stop, stop is looked at before each 1 s sleep, so the wait ends within a second of
// it; the pause flag is not looked at.
void RunGates::wait_secs(std::uint64_t secs, bool watch_stop) {
  if (!watch_stop) {
    pacing_.sleep_for(std::chrono::seconds(secs));
    return;
  }
  for (std::uint64_t i = 0; i < secs; ++i) {
    if (stop_.load()) return;
    pacing_.sleep_for(1s);
  }
}

}  // namespace ostrel::core
