// What a browser run depends on beside its parameters. The defaults are the product's own;
// tests replace the waits, the outside sites and services, the randomness and the loops.
#pragma once

#include "automation/messenger_sites.h"
#include "core/pacer.h"
#include "core/random_source.h"
#include "driver_manager/dependencies.h"

namespace ostrel::gui::automation {

class RunLoops;
class MessengerDialogues;

struct RunDependencies {
  core::Pacer* pacing = nullptr;              // none: real sleeps and the system clock
  MessengerSites sites;                       // the messenger web clients
  driver_manager::DriverDependencies driver;  // services of the chromedriver replacement
  core::RandomSource* random = nullptr;       // none: the thread's generator
  RunLoops* loops = nullptr;                  // none: the product's loops
  MessengerDialogues* dialogues = nullptr;    // none: the product's messenger page dialogues

  core::Pacer& pace() const { return pacing ? *pacing : core::system_pacer(); }
  core::RandomSource& rng() const { return random ? *random : core::thread_random(); }
};

}  // namespace ostrel::gui::automation
