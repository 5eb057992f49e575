// What driver provisioning depends on outside its arguments: the outside services, the
// installed Chrome and the pauses. The defaults are the real ones.
#pragma once

#include "core/pacer.h"
#include "driver_manager/hosts.h"
#include "os/installed_chrome.h"

namespace ostrel::gui::driver_manager {

struct DriverDependencies {
  DriverHosts hosts;
  os::ChromeVersionSource* chrome = nullptr;  // none: the system's
  core::Pacer* pacing = nullptr;              // none: real sleeps and the system clock

  os::ChromeVersionSource& chrome_source() const { return chrome ? *chrome : os::system_chrome_version(); }
  core::Pacer& pace() const { return pacing ? *pacing : core::system_pacer(); }
};

}  // namespace ostrel::gui::driver_manager
