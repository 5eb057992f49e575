#include "app/thread_spawner.h"

#include <cstdlib>
#include <system_error>
#include <thread>

#include "file_logger.h"

namespace ostrel::gui {

void SystemThreadSpawner::spawn(std::function<void()> job) {
  try {
    std::thread(std::move(job)).detach();
  } catch (const std::system_error& e) {
    glog(std::string("не удалось создать поток: ") + e.what());
    std::abort();
  }
}

}  // namespace ostrel::gui
