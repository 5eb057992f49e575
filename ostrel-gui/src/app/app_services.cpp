/*
 * Builds the program's own service set and fills any gaps in a partly supplied one, so tests can
 * inject some services and have the rest defaulted.
 */
#include "app/app_services.h"

#include "app/background_jobs.h"
#include "app/environment.h"
#include "app/random_maker.h"
#include "app/run_engines.h"
#include "app/thread_spawner.h"
#include "core/random_source.h"
#include "os/file_dialogs.h"
#include "os/shell.h"

namespace ostrel::gui::app {

AppServices AppServices::system(UiContext ui) {
  AppServices services;
  services.ui = std::move(ui);
  return std::move(services).completed();
}

// Only null members are replaced, so anything the caller set beforehand is kept as given.
AppServices AppServices::completed() && {
  if (!clock) clock = std::make_shared<SystemClock>();
  if (!threads) threads = std::make_shared<SystemThreadSpawner>();
  if (!shell) shell = std::make_shared<os::SystemShell>();
  if (!dialogs) dialogs = os::make_system_file_dialogs();
  if (!environment) environment = std::make_shared<SystemEnvironment>();
  // This comes after the threads line, so the default jobs run on the spawner that was supplied,
  // or else on the system one.
  if (!jobs) jobs = make_background_jobs(threads);
  if (!engines) engines = make_product_run_engines();
  // The maker holds a factory, and each call of it yields a new SystemRandom rather than one
  // shared source.
  if (!make_random) make_random = std::make_shared<RandomMaker>([] { return std::make_unique<core::SystemRandom>(); });
  return std::move(*this);
}

}  // namespace ostrel::gui::app
