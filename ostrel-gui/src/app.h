// The application core: the state, its per-frame update, the channels and the run outputs.
#pragma once

#include "app/app_services.h"
#include "app/choices.h"
#include "app/journal.h"
#include "app/messages.h"
#include "app/ostrel_app.h"
#include "app/presentation_switches.h"
#include "app/run_output_paths.h"
