// A newer version the product server offers: what the update check finds and the banner shows.
#pragma once

#include <string>

namespace ostrel::core {

struct UpdateInfo {
  std::string version;  // as shown: the document's text, length-limited
  std::string url;      // an http or https address

  bool operator==(const UpdateInfo&) const = default;
};

}  // namespace ostrel::core
