// What driver provisioning depends on outside its arguments: the outside services, the
// installed Chrome and the pauses. The defaults are the real ones.
#pragma once

#include "driver_hosts.h"
#include "platform/installed_chrome.h"
#include "sleeper.h"

namespace ostrel::gui {

struct DriverEnvironment {
  DriverHosts hosts;
  platform::ChromeVersionSource* chrome = nullptr;  // none: the system's
  core::Sleeper* sleeper = nullptr;                 // none: real sleeps

  platform::ChromeVersionSource& chrome_source() const {
    return chrome ? *chrome : platform::system_chrome_version();
  }
  core::Sleeper& pause() const { return sleeper ? *sleeper : core::system_sleeper(); }
};

}  // namespace ostrel::gui
