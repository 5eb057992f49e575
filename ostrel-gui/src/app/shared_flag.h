// A stop or pause flag that the UI and a run worker hold together.
#pragma once

#include <atomic>
#include <memory>

namespace ostrel::gui::app {

using SharedFlag = std::shared_ptr<std::atomic<bool>>;

}  // namespace ostrel::gui::app
