// The program's background jobs started by the state on real threads, answered by a local
// product server and a remote WebDriver address, reaching the state through its channels.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "automation/selectors.h"
#include "support/app/app_fakes.h"
#include "support/files/temp_dir.h"
#include "support/processes/wait_until.h"
#include "support/servers/fixture_server.h"

namespace ostrel::gui::app {
namespace {

using namespace std::chrono_literals;

class NoView final : public FrameView {
 public:
  void apply_theme() override {}
  void draw(OstrelApp&, const UiContext&) override {}
};

TEST(ProductBackgroundJobs, AnswerThroughTheChannels) {
  test::FixtureServer server(test::FixtureServer::Scheme::kHttp);
  server.route_text("/api/version.json", R"({"version":"0.3.1","url":"https://dl.example/velisto.zip"})");
  auto selectors = nlohmann::ordered_json::parse(automation::default_selectors_document());
  selectors["send_aria_en"] = "Send now";
  server.route_text("/api/selectors.json", selectors.dump(1));

  test::TempDir dir;
  core::AppConfig config;
  config.server_url = server.origin() + "/api/";
  config.webdriver_url = "http://192.0.2.10:4444";  // not local: nothing is provisioned
  config.update_selectors = true;
  config.check_updates = true;
  config.auto_manage_webdriver = true;
  test::write_config(dir / "data", config);

  test::AppFakes fakes(dir / "data");
  gui::app::AppServices services = fakes.services();
  services.threads = nullptr;  // the program's threads and jobs
  services.jobs = nullptr;
  auto app = OstrelApp::create(std::move(services));

  NoView view;
  for (int i = 0; i < 1000 && (app->update_rx || app->driver_rx || !app->driver_bootstrap_started); ++i) {
    app->update(fakes.ui, view);
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(app->update_available, (core::UpdateInfo{"0.3.1", "https://dl.example/velisto.zip"}));
  EXPECT_FALSE(app->update_rx);
  EXPECT_FALSE(app->driver_rx);
  EXPECT_EQ(app->driver_status, "Драйвер уже слушает порт или используется удалённый URL.");
  EXPECT_EQ(app->journal, std::vector<std::string>{"[драйвер] WebDriver не localhost — авто-загрузка отключена."});
  EXPECT_GT(fakes.repaints->now, 0);  // the threads asked for frames

  EXPECT_TRUE(test::wait_until([&] {
    return test::read_all(dir / "data" / "selectors.json").find("Send now") != std::string::npos;
  })) << "the selectors download replaced selectors.json";
}

}  // namespace
}  // namespace ostrel::gui::app
