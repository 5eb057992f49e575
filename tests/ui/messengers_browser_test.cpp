// A person prepares and starts a WhatsApp broadcast with the mouse and keyboard only: the
// number and the message typed into the messengers screen, the status bar's start button,
// the real worker and engine in Chromium, and the fake WhatsApp Web receiving the message.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "support/app/app_fakes.h"
#include "support/browser/browser_app.h"
#include "support/browser/browser_harness.h"
#include "support/files/temp_dir.h"
#include "support/runs/fast_pacing.h"
#include "support/servers/page_server.h"
#include "support/ui/ui_driver.h"

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

TEST(MessengersBrowserTest, TypedNumberAndMessageReachTheSiteThroughTheStartButton) {
  BrowserHarness& harness = BrowserHarness::get();
  PageServer whatsapp(test_site_dir("whatsapp"));
  whatsapp.set_config({{"login_delay_ms", 300}});

  TempDir dir;
  const auto data = dir / "data";
  write_browser_broadcast_config(harness, data);

  AppFakes fakes(data);
  FastPacing pacing(20);
  auto app = create_browser_broadcast_app(fakes, whatsapp, pacing);
  ASSERT_TRUE(app);

  UiDriver ui;
  ui.frame(*app, fakes.ui);
  ui.frames(1);  // the chip area takes its height from the frame before
  ASSERT_TRUE(ui.click("##phone_input"));
  ui.type("89000000001");
  ui.press_enter();
  ui.frames(2);
  ASSERT_EQ(app->phones, Lines{"+7(900)000-00-01"});
  ASSERT_TRUE(ui.click("##message_text"));
  ui.type("Добрый день! 👋");
  ui.frames(1);
  ASSERT_TRUE(ui.click("Старт рассылки"));
  ASSERT_FALSE(app->show_ban_warning) << "one recipient: no risk warning";
  ASSERT_FALSE(app->last_error) << *app->last_error;
  ASSERT_TRUE(app->running);

  const auto deadline = std::chrono::steady_clock::now() + 45s;
  while (app->running && std::chrono::steady_clock::now() < deadline) {
    ui.frames(1);
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_FALSE(app->running) << "the run did not end in time";
  EXPECT_FALSE(app->last_error) << *app->last_error;

  std::map<std::string, Lines> received;
  for (const auto& e : whatsapp.site_events("sent")) received[e.value("key", "")].push_back(e.value("text", ""));
  EXPECT_EQ(received, (std::map<std::string, Lines>{{"9000000001", {"Добрый день! 👋"}}}));
  EXPECT_EQ(app->phone_status, std::vector<gui::app::RecipientStatus>{gui::app::RecipientStatus::Sent});
}

}  // namespace
}  // namespace ostrel::test
