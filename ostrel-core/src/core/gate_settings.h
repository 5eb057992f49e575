// The pauses, limits and send window of a run, as the gates between its items read them. The
// parameters of a messenger broadcast and of an e-mail campaign carry them as their own fields
// by deriving from this record, so a loop hands its parameters to the gates as they are.
#pragma once

#include <cstdint>

namespace ostrel::core {

struct GateSettings {
  bool window_enabled = false;
  std::uint32_t window_from = 0;
  std::uint32_t window_to = 0;
  std::uint32_t daily_limit = 0;  // 0: no limit
  std::uint32_t sent_today = 0;
  bool random_pause = false;
  std::uint64_t pause_min_secs = 0;  // the bounds in either order
  std::uint64_t pause_max_secs = 0;
  std::uint32_t batch_size = 0;        // 0: no batches
  std::uint64_t batch_pause_secs = 0;  // 0: no batch pause
};

}  // namespace ostrel::core
