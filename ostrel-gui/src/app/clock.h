// The application's clock, so tests can set the time.
#pragma once

#include "core/time_format.h"

namespace ostrel::gui::app {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual core::SystemTime now() const = 0;
};

class SystemClock final : public Clock {
 public:
  core::SystemTime now() const override { return std::chrono::system_clock::now(); }
};

}  // namespace ostrel::gui::app
