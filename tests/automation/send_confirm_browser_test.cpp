// Sends whose answer is lost or never comes, in Chromium through a proxy in front of the driver:
// a click that may have acted is never repeated, and Стоп ends a run whatever the driver does.
#include <gtest/gtest.h>

#include "automation/broadcast_browser_fixture.h"

namespace ostrel::test {
namespace {

TEST_F(BroadcastBrowserTest, ASendClickWhoseAnswerIsLostIsNeverRepeated) {
  const DriverProxy proxy(harness().driver_url());
  auto proxied = gui::automation::new_webdriver_session(proxy.url(), plain_chrome_capabilities());
  ASSERT_TRUE(proxied.ok()) << proxied.error().full();
  const auto image =
      harness().write_shared_file("lost.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, 'x'));
  const std::string not_confirmed = "- " + std::string(gui::automation::kSendNotConfirmed);
  const struct {
    const char* name;
    core::MessengerKind messenger;
    const char* site;
    const char* phone;
    const char* key;  // the recipient as the site's "sent" events name it
    const char* key_field;
    bool with_image;
    int send_click;  // which click of the attempt presses send
    const char* lose_as;
    bool hang;  // the renderer answers nothing more until the next page
    bool confirmed;
  } cases[] = {
      {"WhatsApp, renderer hangs", core::MessengerKind::WhatsApp, "whatsapp", "79000000001", "9000000001", "key", false,
       1, "renderer", true, false},
      {"WhatsApp image, renderer hangs", core::MessengerKind::WhatsApp, "whatsapp", "79000000001", "9000000001", "key",
       true, 3, "renderer", true, false},
      // The preview keeps its control in the page after it sent: still no second press.
      {"WhatsApp image, the preview stays after sending", core::MessengerKind::WhatsApp, "whatsapp", "79000000026",
       "9000000026", "key", true, 3, "renderer", false, false},
      {"Max, renderer hangs", core::MessengerKind::Max, "max", "79000000001", "9000000001", "key", false, 3, "renderer",
       true, false},
      {"Max, connection reset", core::MessengerKind::Max, "max", "79000000001", "9000000001", "key", false, 3, "reset",
       false, true},
      {"Telegram, renderer hangs", core::MessengerKind::Telegram, "telegram", "chat_user", "@chat_user", "peer", false,
       2, "renderer", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prepare(c.site, {});
    proxy.set_faults({{"lose_click", c.send_click}, {"lose_as", c.lose_as}, {"hang", c.hang}});
    gui::automation::BroadcastParams params;
    params.country_code = "7";
    params.messenger = c.messenger;
    if (c.with_image) params.image_path = image;
    params.items = {item(c.phone, "один раз")};
    auto [r, journal] = run(params, nullptr, proxied->get());
    ASSERT_TRUE(r.ok()) << r.error().full();
    EXPECT_EQ(proxy.counts()["lost"], 1) << "the send click went through the proxy";
    EXPECT_EQ(received(c.site, c.key_field), (std::map<std::string, Lines>{{c.key, {"один раз"}}}));
    EXPECT_EQ(comments(r), (std::map<std::string, std::string>{{c.phone, c.confirmed ? "+ " : not_confirmed}}));
    for (const auto& line : journal) EXPECT_EQ(line.find("Временная ошибка"), std::string::npos) << line;
    if (!c.confirmed) {
      EXPECT_NE(std::find(journal.begin(), journal.end(),
                          fmt::format("Отказ {}: {}", c.phone, gui::automation::kSendNotConfirmed)),
                journal.end());
    }
  }
}

// The driver never answers the navigation to the recipient's chat: Стоп still ends the run at
// once, as stopped, with no error and nothing sent.
TEST_F(BroadcastBrowserTest, StopEndsARunWhoseNavigationTheDriverNeverAnswers) {
  const DriverProxy proxy(harness().driver_url());
  prepare("whatsapp", {});
  proxy.set_faults({{"hold_url", "/send?phone="}});
  gui::automation::BroadcastParams params;
  params.country_code = "7";
  params.items = {item("79000000001", "не дойдёт"), item("79000000002", "тоже")};
  std::atomic<bool> stop{false};
  auto running = std::async(std::launch::async, [&] { return run_via(proxy, params, stop); });
  ASSERT_TRUE(proxy.wait_count("held", 1, 120'000)) << "the run never opened the recipient's chat";
  stop = true;
  ASSERT_EQ(running.wait_for(std::chrono::seconds(60)), std::future_status::ready)
      << "the run did not end after Стоп while the driver held the navigation";
  auto [r, journal] = running.get();
  ASSERT_TRUE(r.ok()) << r.error().full();
  // The one whose chat never opened got nothing: it and the next one were not reached.
  ASSERT_EQ(r.records.size(), 2u);
  for (const core::DeliveryRecord& record : r.records)
    EXPECT_EQ(record.comment, "Очередь не дошла: остановлено пользователем") << record.phone;
  EXPECT_EQ(journal.back(), "Остановлено пользователем.");
  EXPECT_TRUE(site("whatsapp").site_events("sent").empty());
}

}  // namespace
}  // namespace ostrel::test
