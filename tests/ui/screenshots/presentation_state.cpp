/*
 * Builds a screenshot's start state: clears the driver bootstrap, driver status and update notice,
 * then applies each named switch as if the environment set it to "1".
 */
#include "ui/screenshots/presentation_state.h"

#include <string>

#include "app/ostrel_app.h"
#include "app/presentation_switches.h"
#include "support/app/app_fakes.h"

namespace ostrel::test::screenshots {

void with_switches(gui::app::OstrelApp& app, std::initializer_list<const char*> switches) {
  app.driver_rx.reset();
  app.driver_status.clear();
  app.update_available.reset();
  MapEnvironment environment;
  for (const char* name : switches) environment.values.insert_or_assign(name, std::string(1, '1'));
  gui::app::apply_presentation_switches(app, environment);
}

}  // namespace ostrel::test::screenshots
