// The broadcast fixture of the browser tests: the fake WhatsApp Web, Max Web and Telegram Web
// sites, the real loop and page dialogues, waits shortened only through the pacing.
#pragma once

#include <map>

#include <future>

#include <fmt/format.h>

#include "automation/run_entry.h"
#include "automation/run_loops.h"
#include "automation/send_press.h"
#include "automation/webdriver/client.h"
#include "core/fs_path.h"
#include "support/browser/browser_test.h"
#include "support/files/temp_dir.h"
#include "support/runs/fast_pacing.h"
#include "support/runs/run_journal.h"
#include "support/servers/driver_proxy.h"

namespace ostrel::test {

using Lines = std::vector<std::string>;

class BroadcastBrowserTest : public BrowserTest {
 protected:
  // Each site at the root of its own server, as the product sees the real ones.
  static PageServer& site(const std::string& name) {
    static std::map<std::string, std::unique_ptr<PageServer>> servers;
    auto& s = servers[name];
    if (!s) s = std::make_unique<PageServer>(test_site_dir(name));
    return *s;
  }

  struct Outcome {
    gui::automation::BroadcastResult result;
    Lines journal;
  };

  // The fake sites as the messengers, waits through `pacing`.
  static gui::automation::RunDependencies sites_env(FastPacing& pacing) {
    gui::automation::RunDependencies env;
    env.pacing = &pacing;
    env.sites =
        gui::automation::MessengerSites{site("whatsapp").url(""), site("max").url(""), site("telegram").url("")};
    return env;
  }

  // One run of the real loop in the shared session; the engine's waits take a twentieth of
  // their time, so the pages' own delays (real time) fall inside the engine's waits.
  static Outcome run(const gui::automation::BroadcastParams& params, std::atomic<bool>* stop_flag = nullptr,
                     gui::automation::WebDriverSession* through = nullptr) {
    TempDir data;
    FastPacing pacing(20);
    const gui::automation::RunDependencies env = sites_env(pacing);
    RunJournal journal;
    gui::automation::JournalSink sink = journal.sink();
    std::atomic<bool> stop{false}, pause{false};
    const core::RunFiles files = *core::make_run_files(data.path(), core::RunKind::Broadcast, "s_");
    const gui::automation::RunContext context{
        stop_flag ? *stop_flag : stop, pause, sink, data.path(), "s_", env, files};
    auto result = gui::automation::broadcast_loop(params, through ? *through : session(), context);
    return {std::move(result), journal.lines};
  }

  // A whole run through run_broadcast, its driver reached through `proxy`: a session of its own.
  static Outcome run_via(const DriverProxy& proxy, gui::automation::BroadcastParams params,
                         const std::atomic<bool>& stop) {
    TempDir data;
    FastPacing pacing(20);
    const gui::automation::RunDependencies env = sites_env(pacing);
    params.webdriver_url = proxy.url();
    RunJournal journal;
    std::atomic<bool> pause{false};
    auto result = gui::automation::run_broadcast(journal.sink(), params, stop, pause, data.path(), "s_", env);
    return {std::move(result), journal.lines};
  }

  // The reply dialogue counts the chat's incoming messages after sending and waits for one
  // more: the page answers late enough to come after that count even on a loaded machine, and
  // the wait (checks a twentieth of their time apart) lasts well beyond the answer. The loop
  // goes on at the first check that sees it.
  static constexpr int kReplyDelayMs = 3000;
  static constexpr std::uint64_t kReplyWait = 600;

  static gui::automation::BroadcastItem item(std::string phone, std::string text,
                                             std::optional<std::string> reply = std::nullopt,
                                             std::uint64_t wait_secs = 0) {
    return gui::automation::BroadcastItem{std::move(phone), std::move(text), std::move(reply), 0, wait_secs};
  }

  static void prepare(const std::string& name, gui::automation::Json config) {
    site(name).clear();
    site(name).clear_config();
    config["login_delay_ms"] = 300;
    site(name).set_config(config);
  }

  // The texts each recipient received: "sent" events by key.
  static std::map<std::string, Lines> received(const std::string& name, const char* field = "key") {
    std::map<std::string, Lines> out;
    for (const auto& e : site(name).site_events("sent"))
      out[e.value(field, std::string())].push_back(e.value("text", std::string()));
    return out;
  }

  static std::map<std::string, std::string> comments(const gui::automation::BroadcastResult& r) {
    std::map<std::string, std::string> out;
    for (const auto& rec : r.records) out[rec.phone] = (rec.sent ? "+ " : "- ") + rec.comment;
    return out;
  }
};

}  // namespace ostrel::test
