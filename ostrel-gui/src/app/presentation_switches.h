// Presentation switches: environment variables, read once at start, that fill the state with
// sample data or open a window for demonstrations and screenshots. A switch is on when its
// variable is set to any valid text; nothing they set is saved and no worker starts.
#pragma once

#include <cstddef>
#include <string>

#include "app/environment.h"

namespace ostrel::gui::app {

class OstrelApp;

// The sample phone numbers of QX_DEMO and QX_FILL, number `index` from 0.
std::string demo_sample_phone(size_t index);
std::string fill_sample_phone(size_t index);

// Applies QX_DEMO, QX_FILL, QX_MSG, QX_WAIT, QX_HELP, QX_VARS, QX_BAN, QX_SMTP, QX_AVITO and
// QX_SECTION, in that order.
void apply_presentation_switches(OstrelApp& app, const Environment& environment);

}  // namespace ostrel::gui::app
