#include "automation/run_entry.h"

#include <type_traits>

#include "automation/browser_session.h"

namespace ostrel::gui::automation {
namespace {

RunLoops& loops_of(const RunDependencies& env) { return env.loops ? *env.loops : product_run_loops(); }

template <class Result>
Result failed(core::Error error) {
  if constexpr (std::is_same_v<Result, AvitoResult>)
    return AvitoRunResult::failed(std::move(error));
  else
    return Result(std::move(error));
}

// Names the run's files and makes their folders, opens the session, hands it to `loop` with
// the run's context, then ends the session whatever the loop returned; the loop's result is
// returned unchanged.
template <class Result, class Params, class Loop>
Result run_in_session(JournalSink& journal, const Params& params, const std::atomic<bool>& stop,
                      const std::atomic<bool>& pause, const std::filesystem::path& data_folder,
                      const std::string& run_stamp, const RunDependencies& env, core::RunKind kind,
                      const SessionTexts& texts, std::string_view opened, Loop loop) {
  auto files = core::make_run_files(data_folder, kind, run_stamp);
  if (!files.ok()) return failed<Result>(std::move(files).error());
  auto session = build_webdriver(params.webdriver_url, params.use_firefox, params.profile_dir, params.proxy,
                                 data_folder, journal, texts, env);
  if (!session.ok()) return failed<Result>(std::move(session).error());
  (*session)->watch_stop(&stop);
  journal(std::string(opened));
  const RunContext run{stop, pause, journal, data_folder, run_stamp, env, *files};
  Result result = loop(**session, run);
  (void)(*session)->quit();
  return result;
}

}  // namespace

BroadcastResult run_broadcast(JournalSink journal, const BroadcastParams& params, const std::atomic<bool>& stop,
                              const std::atomic<bool>& pause, const std::filesystem::path& data_folder,
                              const std::string& run_stamp, const RunDependencies& env) {
  return run_in_session<BroadcastResult>(
      journal, params, stop, pause, data_folder, run_stamp, env, core::RunKind::Broadcast, broadcast_session_texts(),
      "Сессия WebDriver создана, браузер под контролем.",
      [&](WebDriverSession& session, const RunContext& run) { return loops_of(env).broadcast(params, session, run); });
}

AvitoResult run_avito(JournalSink journal, const AvitoParams& params, const std::atomic<bool>& stop,
                      const std::atomic<bool>& pause, const std::filesystem::path& data_folder,
                      const std::string& run_stamp, const RunDependencies& env) {
  journal("Создание сессии браузера — сейчас откроется Chrome/Firefox…");
  return run_in_session<AvitoResult>(
      journal, params, stop, pause, data_folder, run_stamp, env, core::RunKind::Avito, avito_session_texts(),
      "Сессия WebDriver создана.",
      [&](WebDriverSession& session, const RunContext& run) { return loops_of(env).avito(params, session, run); });
}

}  // namespace ostrel::gui::automation
