// The broadcast loop over an in-process session and scripted page dialogues: one run with its
// data folder, pacing, draws and journal.
#pragma once

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "automation/messenger_dialogues.h"
#include "automation/messenger_sites.h"
#include "automation/run_loops.h"
#include "core/fs_path.h"
#include "support/files/temp_dir.h"
#include "support/runs/fast_pacing.h"
#include "support/runs/run_journal.h"
#include "support/runs/scripted_random.h"

namespace ostrel::test::broadcast_run {

using gui::automation::SendOutcome;
using Lines = std::vector<std::string>;

// A session whose page shows the logged-in marker once `login_after` lookups have missed.
class FakeSession final : public gui::automation::WebDriverSession {
 public:
  const std::string& id() const override { return id_; }
  const gui::automation::AnswerJson& capabilities() const override { return caps_; }
  // The URL is recorded before the scripted error is returned, so a failed navigation still shows
  // in urls and in current_url.
  core::Status navigate(std::string_view url) override {
    urls.emplace_back(url);
    if (navigate_error) return core::make_error(*navigate_error);
    return {};
  }
  // Reports the last URL navigated to, failed or not, and an empty string before any navigation.
  core::Result<std::string> current_url() override { return urls.empty() ? "" : urls.back(); }
  // Every call records its selector, but lookups grows only while login_after is non-negative,
  // since && skips the increment otherwise. With login_after 2 the first two calls miss (lookups 0
  // and 1) and every later one finds the marker; with 0 the first call finds it; with -1 all miss.
  core::Result<gui::automation::ElementRef> find_element(const gui::automation::Locator& locator) override {
    looked_up.push_back(locator.value);
    if (login_after >= 0 && lookups++ >= login_after) return gui::automation::ElementRef{"marker"};
    return core::make_error("no such element");
  }
  // Answers the front count and pops it only while another remains, so the last count repeats:
  // incoming {2, 0} gives "in0" and "in1" once, then none on every later call.
  core::Result<std::vector<gui::automation::ElementRef>> find_elements(const gui::automation::Locator&) override {
    std::vector<gui::automation::ElementRef> out;
    const size_t n = incoming.empty() ? 0 : incoming.front();
    if (incoming.size() > 1) incoming.pop_front();
    for (size_t i = 0; i < n; ++i) out.push_back({"in" + std::to_string(i)});
    return out;
  }
  core::Result<gui::automation::ElementRef> find_element_from(const gui::automation::ElementRef&,
                                                              const gui::automation::Locator&) override {
    return core::make_error("no such element");
  }
  core::Result<std::vector<gui::automation::ElementRef>> find_elements_from(const gui::automation::ElementRef&,
                                                                            const gui::automation::Locator&) override {
    return std::vector<gui::automation::ElementRef>{};
  }
  // Element actions and scripts return errors; only the lookups and navigation above have scripted
  // answers.
  core::Status click(const gui::automation::ElementRef&) override { return core::make_error("unused"); }
  core::Status send_keys(const gui::automation::ElementRef&, std::string_view) override {
    return core::make_error("unused");
  }
  core::Result<std::string> element_text(const gui::automation::ElementRef&) override {
    return core::make_error("unused");
  }
  core::Result<std::optional<std::string>> element_attribute(const gui::automation::ElementRef&,
                                                             std::string_view) override {
    return core::make_error("unused");
  }
  core::Result<gui::automation::AnswerJson> element_property(const gui::automation::ElementRef&,
                                                             std::string_view) override {
    return core::make_error("unused");
  }
  core::Result<gui::automation::AnswerJson> execute_script(std::string_view, const gui::automation::Json&) override {
    return core::make_error("unused");
  }
  core::Status perform_actions(const gui::automation::Json&) override { return {}; }
  core::Status release_actions() override { return {}; }
  core::Status quit() override { return {}; }

  int login_after = 0;  // negative: never logged in
  int lookups = 0;
  // When set, every navigate records its URL and then fails with this message.
  std::optional<std::string> navigate_error;
  std::deque<size_t> incoming{0};  // counts answered by find_elements, the last one repeats
  std::vector<std::string> urls;
  std::vector<std::string> looked_up;  // the selectors asked for by find_element

 private:
  std::string id_ = "fake";
  gui::automation::AnswerJson caps_ = gui::automation::AnswerJson::object();
};

// Page dialogues that answer from a script per recipient and record their calls.
class ScriptedDialogues final : public gui::automation::MessengerDialogues {
 public:
  // Records the phone and the send_icon selectors, runs on_send before taking the script, then
  // returns the phone's next scripted result. A phone with nothing left, or never scripted, counts
  // as sent; operator[] leaves an empty queue for it.
  core::Result<SendOutcome> send_one(gui::automation::WebDriverSession&, const gui::automation::BroadcastItem& item,
                                     const gui::automation::BroadcastRun& run) override {
    calls.push_back(item.phone);
    send_selectors.push_back(run.selectors.send_icon);
    if (on_send) on_send(item.phone);
    auto& queue = script[item.phone];
    if (queue.empty()) return SendOutcome::sent();
    auto next = queue.front();
    queue.pop_front();
    return next;
  }
  // Writes a journal line through the run's context and returns a comment built from the phone, so
  // a test can match each reply to its recipient.
  std::string reply(gui::automation::WebDriverSession&, const gui::automation::BroadcastItem& item,
                    const gui::automation::BroadcastRun& run) override {
    replies.push_back(item.phone);
    reply_incoming.push_back(run.selectors.wa_incoming);
    run.context.journal("ответ " + item.phone);
    return "комментарий " + item.phone;
  }

  std::map<std::string, std::deque<core::Result<SendOutcome>>> script;
  // Runs with the phone on each send, before its scripted result is taken, e.g. to raise the stop
  // flag in the middle of a run.
  std::function<void(const std::string&)> on_send;
  std::vector<std::string> calls, replies;
  std::vector<gui::automation::SelectorList> reply_incoming;  // wa_incoming of the selectors each reply got
  std::vector<gui::automation::SelectorList> send_selectors;  // send_icon of the selectors each send got
};

// An item for phone with a fixed text and the given delay; its other fields are left empty or
// zero.
inline gui::automation::BroadcastItem item(std::string phone, std::uint64_t delay = 0) {
  return gui::automation::BroadcastItem{std::move(phone), "Привет", std::nullopt, delay, 0};
}

// One broadcast loop run: a test sets params, script and session state, calls go(), then reads
// calls, journal and files.
struct LoopRun {
  TempDir data;
  FakeSession session;
  ScriptedDialogues dialogues;
  FastPacing pacing;
  ScriptedRandom random;
  RunJournal journal;
  // Passed by reference to the loop, so hooks such as on_send can stop or pause it mid-run.
  std::atomic<bool> stop{false}, pause{false};
  gui::automation::BroadcastParams params;
  // Part of every run file's name; success() and reject() spell the same stamp out, so they must
  // change with it.
  std::string stamp = "13_12_2026_22_30_";
  gui::automation::JournalSink sink;

  // Pins the local hour to noon so a run does not depend on the wall clock; tests change it with
  // set_local_hour.
  LoopRun() { pacing.set_local_hour(12); }

  gui::automation::BroadcastResult go() {
    gui::automation::RunDependencies env;
    env.pacing = &pacing;
    env.random = &random;
    env.dialogues = &dialogues;
    sink = journal.sink();
    // The folders made as the entry point makes them; one in the way is left to the loop's writes.
    auto made = core::make_run_files(data.path(), core::RunKind::Broadcast, stamp);
    // When making the folders fails, the loop still gets the paths core::run_files gives for the
    // same folder, kind and stamp.
    const core::RunFiles files = made.ok() ? *made : core::run_files(data.path(), core::RunKind::Broadcast, stamp);
    const gui::automation::RunContext context{stop, pause, sink, data.path(), stamp, env, files};
    return gui::automation::broadcast_loop(params, session, context);
  }
  std::filesystem::path success() const {
    return data / "Reports" / core::path_from_utf8("Успешно_13_12_2026_22_30_.txt");
  }
  std::filesystem::path reject() const {
    return data / "Reject" / core::path_from_utf8("Отказы_13_12_2026_22_30_.txt");
  }
  // The journal after the login line.
  Lines after_login() const { return Lines(journal.lines.begin() + 1, journal.lines.end()); }
};

}  // namespace ostrel::test::broadcast_run
