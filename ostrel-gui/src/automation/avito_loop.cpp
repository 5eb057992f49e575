// The Avito outreach loop. Until it is built, an Avito run ends with an error once its
// session is open.
#include "automation/run_loops.h"

namespace ostrel::gui {

AvitoResult avito_loop(const AvitoParams&, WebDriverSession&, const RunContext&) {
  return core::make_error("Рассылка по Авито пока недоступна в этой сборке");
}

}  // namespace ostrel::gui
