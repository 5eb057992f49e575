#include "pacer.h"

#include <thread>

#include "time_format.h"

namespace ostrel::core {
namespace {

class SystemPacer final : public Pacer {
 public:
  void sleep_for(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
  int local_hour() override { return to_local_time(std::chrono::system_clock::now()).hour; }
};

}  // namespace

Pacer& system_pacer() {
  static SystemPacer pacer;
  return pacer;
}

}  // namespace ostrel::core
