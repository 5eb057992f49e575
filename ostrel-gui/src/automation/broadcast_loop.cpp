// The messenger broadcast loop. Until it is built, a broadcast ends with an error once its
// session is open.
#include "automation/run_loops.h"

namespace ostrel::gui {

BroadcastResult broadcast_loop(const BroadcastParams&, WebDriverSession&, const RunContext&) {
  return core::make_error("Рассылка через браузер пока недоступна в этой сборке");
}

}  // namespace ostrel::gui
