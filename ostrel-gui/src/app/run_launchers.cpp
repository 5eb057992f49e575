#include "app/run_launchers.h"

#include "app/ostrel_app.h"

namespace ostrel::gui {
namespace {

constexpr const char* kNotAvailable = "Запуск рассылок в этой сборке недоступен.";

// No run worker is wired in yet: every start is refused with one text.
class RefusingRunLaunchers final : public RunLaunchers {
 public:
  explicit RefusingRunLaunchers(std::shared_ptr<ThreadSpawner> threads) : threads_(std::move(threads)) {}
  void start_broadcast(OstrelApp& app, const UiContext&) override { app.last_error = kNotAvailable; }
  void start_email_campaign(OstrelApp& app, const UiContext&) override { app.last_error = kNotAvailable; }

 private:
  std::shared_ptr<ThreadSpawner> threads_;
};

}  // namespace

std::shared_ptr<RunLaunchers> make_run_launchers(std::shared_ptr<ThreadSpawner> threads) {
  return std::make_shared<RefusingRunLaunchers>(std::move(threads));
}

}  // namespace ostrel::gui
