// The daily send window shared by messenger and e-mail runs.
#pragma once

#include <cstdint>

#include "core/pacer.h"

namespace ostrel::core {

// Whether `hour` lies in [from, to); equal bounds mean every hour, from above to runs over midnight.
bool hour_in_send_window(int hour, std::uint32_t from, std::uint32_t to);

// The same for the pacer's current local hour.
bool in_send_window(Pacer& pacing, std::uint32_t from, std::uint32_t to);

}  // namespace ostrel::core
