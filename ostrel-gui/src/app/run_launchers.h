// Starting runs from the application state: the messenger broadcast and the e-mail
// campaign, as the start buttons and the delayed starts call them.
#pragma once

#include <memory>

#include "app/thread_spawner.h"
#include "ui_context.h"

namespace ostrel::gui {

class OstrelApp;

class RunLaunchers {
 public:
  virtual ~RunLaunchers() = default;
  // Checks the input, resets the run state and starts the worker; a refused start leaves
  // its reason in app.last_error.
  virtual void start_broadcast(OstrelApp& app, const UiContext& ui) = 0;
  virtual void start_email_campaign(OstrelApp& app, const UiContext& ui) = 0;
};

// The product's launchers, starting workers on threads from `threads`.
std::shared_ptr<RunLaunchers> make_run_launchers(std::shared_ptr<ThreadSpawner> threads);

}  // namespace ostrel::gui
