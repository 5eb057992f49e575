// One messenger broadcast as the steps below its loop see it: the run's context, its
// parameters and the selectors loaded for it. What differs per call (the recipient, the text)
// is passed beside it.
#pragma once

#include "automation/messenger_sites.h"
#include "automation/run_context.h"
#include "automation/run_params.h"
#include "automation/selectors.h"
#include "core/pacer.h"

namespace ostrel::gui::automation {

struct BroadcastRun {
  const RunContext& context;  // its waits end when the run is stopped
  const BroadcastParams& params;
  const SelectorFile& selectors;

  core::Pacer& pacing() const { return context.env.pace(); }
  const MessengerSites& sites() const { return context.env.sites; }
};

}  // namespace ostrel::gui::automation
