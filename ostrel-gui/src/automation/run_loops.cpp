#include "automation/run_loops.h"

namespace ostrel::gui::automation {
namespace {

class ProductRunLoops final : public RunLoops {
 public:
  BroadcastResult broadcast(const BroadcastParams& params, WebDriverSession& session, const RunContext& run) override {
    return broadcast_loop(params, session, run);
  }
  AvitoResult avito(const AvitoParams& params, WebDriverSession& session, const RunContext& run) override {
    return avito_loop(params, session, run);
  }
};

}  // namespace

RunLoops& product_run_loops() {
  static ProductRunLoops loops;
  return loops;
}

}  // namespace ostrel::gui::automation
