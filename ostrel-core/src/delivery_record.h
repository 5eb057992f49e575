// The outcome of one messenger or e-mail send.
#pragma once

#include <string>

namespace ostrel::core {

struct DeliveryRecord {
  std::string phone;    // the recipient as the run used it (for e-mail, the address)
  std::string comment;  // empty after a plain success, otherwise the reason or remark
  std::string time;     // local "%H:%M:%S" of the outcome, or empty
  bool sent = false;    // counts as delivered
};

}  // namespace ostrel::core
