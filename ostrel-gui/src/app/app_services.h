// Everything OstrelApp takes from outside: where its files go, the clock, threads, the
// desktop and its file dialogs, the environment, the background jobs, the run engines and the randomness of
// message variants. Tests hand in their own; the program uses system().
#pragma once

#include <filesystem>
#include <memory>

#include "app/clock.h"
#include "app/run_steps.h"
#include "app/ui_context.h"

namespace ostrel::core {
class RandomSource;
}
namespace ostrel::gui::os {
class Shell;
class FileDialogs;
}  // namespace ostrel::gui::os

namespace ostrel::gui::app {

class BackgroundJobs;
class Environment;
class RandomMaker;
class RunEngines;
class ThreadSpawner;

struct AppServices {
  UiContext ui;                    // repaint requests of the window
  std::filesystem::path data_dir;  // empty: the folder of the executable (app_data_dir)
  std::shared_ptr<Clock> clock;
  std::shared_ptr<ThreadSpawner> threads;
  std::shared_ptr<os::Shell> shell;
  std::shared_ptr<os::FileDialogs> dialogs;
  std::shared_ptr<Environment> environment;
  std::shared_ptr<BackgroundJobs> jobs;
  std::shared_ptr<RunEngines> engines;
  // A fresh source for each launch; every recipient of that launch draws from it.
  std::shared_ptr<RandomMaker> make_random;  // app/random_maker.h
  // Told before each step of a run's start, of its end and of a start's telling of a run cut
  // off (app/run_steps.h); none in the program.
  RunStartSteps run_start_steps;
  RunEndSteps run_end_steps;
  StartUpSteps start_up_steps;

  // The program's services for the window's UI context.
  static AppServices system(UiContext ui);
  // This set with every missing service replaced by the program's own.
  AppServices completed() &&;
};

}  // namespace ostrel::gui::app
