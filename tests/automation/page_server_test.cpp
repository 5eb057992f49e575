// The page server of the browser tests: one fake site at its root, the event list the
// pages post to and the settings they read.
#include <gtest/gtest.h>

#include "support/servers/http_fetch.h"
#include "support/servers/page_server.h"

namespace ostrel::test {
namespace {

// The site folder is served at "/", next to the shared "/__common/" files and "/setup". The send
// page is found even with a query string.
TEST(PageServerTest, ServesASiteAtItsRoot) {
  const PageServer server(test_site_dir("whatsapp"));
  for (const char* path : {"/", "/send?phone=79000000001&text=x", "/__common/kit.js", "/setup"}) {
    const HttpReply r = http_fetch("GET", server.url(path));
    EXPECT_EQ(r.status, 200) << path;
  }
  EXPECT_NE(http_fetch("GET", server.url("/send?phone=1")).body.find("WA.send()"), std::string::npos);
  // Paths that climb with ".." get 404, even when they would resolve to a file served elsewhere.
  EXPECT_EQ(http_fetch("GET", server.url("/../page_server_test.cpp")).status, 404);
  EXPECT_EQ(http_fetch("GET", server.url("/__common/../whatsapp/index.html")).status, 404);
  const PageServer telegram(test_site_dir("telegram"));
  EXPECT_EQ(http_fetch("GET", telegram.url("/k/")).status, 200);
}

// POST "/__events" takes either one object or an array of objects; "/__event/click" records an
// event under that name.
TEST(PageServerTest, EventsAndSettings) {
  const PageServer server(test_site_dir("max"));
  EXPECT_EQ(http_fetch("POST", server.url("/__events"), R"({"site":"max","kind":"sent","text":"a"})").status, 200);
  EXPECT_EQ(http_fetch("POST", server.url("/__events"), R"([{"kind":"open"},{"kind":"sent","text":"b"}])").status, 200);
  EXPECT_EQ(http_fetch("POST", server.url("/__event/click"), R"({"x":1})").status, 200);
  // An array holding a non-object is refused with 400, and it adds no events.
  EXPECT_EQ(http_fetch("POST", server.url("/__events"), "[1]").status, 400);
  const auto sent = server.site_events("sent");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["text"], "a");
  EXPECT_EQ(sent[1]["text"], "b");
  // site_events() counts the 3 events posted to "/__events", while events() also includes the
  // click, giving 4.
  EXPECT_EQ(server.site_events().size(), 3u);
  ASSERT_EQ(server.events_named("click").size(), 1u);
  EXPECT_EQ(server.events().size(), 4u);
  server.clear();
  EXPECT_TRUE(server.events().empty());

  // Each set_config call merges into the current settings.
  server.set_config({{"login_delay_ms", 0}, {"reply_all", 1}});
  // A null value removes its key, so "reply_all" is gone and only the other two keys remain.
  server.set_config({{"reply_all", nullptr}, {"reply_text", "да"}});
  EXPECT_EQ(gui::automation::Json::parse(http_fetch("GET", server.url("/__config")).body),
            gui::automation::Json({{"login_delay_ms", 0}, {"reply_text", "да"}}));
  server.clear_config();
  EXPECT_EQ(http_fetch("GET", server.url("/__config")).body, "{}");
}

}  // namespace
}  // namespace ostrel::test
