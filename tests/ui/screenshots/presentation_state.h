// The state the program starts with under some presentation switches (QX_FILL, QX_DEMO, ...),
// with no driver bootstrap, driver status or newer version, so states look alike run to run.
#pragma once

#include <initializer_list>

namespace ostrel::gui::app {
class OstrelApp;
}

namespace ostrel::test::screenshots {

void with_switches(gui::app::OstrelApp& app, std::initializer_list<const char*> switches);

}  // namespace ostrel::test::screenshots
