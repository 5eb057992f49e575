#include "automation/run_entry.h"

#include "automation/browser_session.h"

namespace ostrel::gui::automation {
namespace {

RunLoops& loops_of(const RunDependencies& env) { return env.loops ? *env.loops : product_run_loops(); }

}  // namespace

BroadcastResult run_broadcast(JournalSink journal, const BroadcastParams& params, const std::atomic<bool>& stop,
                              const std::atomic<bool>& pause, const std::filesystem::path& data_folder,
                              const std::string& run_stamp, const RunDependencies& env) {
  auto session = build_webdriver(params.webdriver_url, params.use_firefox, params.profile_dir, params.proxy,
                                 data_folder, journal, broadcast_session_texts(), env);
  if (!session.ok()) return std::move(session).error();
  (*session)->watch_stop(&stop);
  journal("Сессия WebDriver создана, браузер под контролем.");
  const core::RunFiles files = core::run_files(data_folder, core::RunKind::Broadcast, run_stamp);
  const RunContext run{stop, pause, journal, data_folder, run_stamp, env, files};
  BroadcastResult result = loops_of(env).broadcast(params, **session, run);
  (void)(*session)->quit();
  return result;
}

AvitoResult run_avito(JournalSink journal, const AvitoParams& params, const std::atomic<bool>& stop,
                      const std::atomic<bool>& pause, const std::filesystem::path& data_folder,
                      const std::string& run_stamp, const RunDependencies& env) {
  journal("Создание сессии браузера — сейчас откроется Chrome/Firefox…");
  auto session = build_webdriver(params.webdriver_url, params.use_firefox, params.profile_dir, params.proxy,
                                 data_folder, journal, avito_session_texts(), env);
  if (!session.ok()) return AvitoRunResult::failed(std::move(session).error());
  (*session)->watch_stop(&stop);
  journal("Сессия WebDriver создана.");
  const core::RunFiles files = core::run_files(data_folder, core::RunKind::Avito, run_stamp);
  const RunContext run{stop, pause, journal, data_folder, run_stamp, env, files};
  AvitoResult result = loops_of(env).avito(params, **session, run);
  (void)(*session)->quit();
  return result;
}

}  // namespace ostrel::gui::automation
