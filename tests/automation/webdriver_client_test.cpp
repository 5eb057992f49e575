// The WebDriver client against a local HTTP server that answers what a hostile listener on
// the driver's port could: answers nested without end and answers without end.
#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "automation/webdriver/client.h"
#include "automation/webdriver/command_fate.h"
#include "automation/webdriver/connection.h"
#include "support/servers/fixture_server.h"

namespace ostrel::test {
namespace {

using gui::automation::AnswerJson;
using gui::automation::Json;
using gui::automation::Locator;

// Runs `work` on a thread with a small stack (Windows gives a thread 1 MB), so an answer
// handled by recursion crashes here as it would there.
void on_small_stack(const std::function<void()>& work) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 512 * 1024), 0);
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&work)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

std::string nested_arrays(size_t depth, const std::string& inside = "") {
  return std::string(depth, '[') + inside + std::string(depth, ']');
}

std::string nested_objects(size_t depth) {
  std::string out;
  for (size_t i = 0; i < depth; ++i) out += "{\"a\":";
  out += "0";
  out += std::string(depth, '}');
  return out;
}

std::string valued(const std::string& value) { return "{\"value\":" + value + "}"; }

const std::string kSession = valued(R"({"sessionId":"s1","capabilities":{"browserName":"chrome"}})");

TEST(WebDriverClientAnswers, DeepOrHugeAnswersAreRefusedNamingTheCommand) {
  struct Case {
    const char* what;
    std::string new_session;  // the answer to New Session
    std::string script;       // the "value" Execute Script answers (none: not sent)
    std::string error;        // the end of the error text; empty when the answer is taken
  };
  const Case cases[] = {
      {"New Session of 100,000 nested arrays", valued(nested_arrays(100'000)), "",
       "/session: the driver's answer is nested more than 200 levels deep"},
      {"a command's answer of 10,000 nested objects", kSession, nested_objects(10'000),
       "/session/s1/execute/sync: the driver's answer is nested more than 200 levels deep"},
      {"201 levels", kSession, nested_arrays(200),
       "/session/s1/execute/sync: the driver's answer is nested more than 200 levels deep"},
      {"200 levels", kSession, nested_arrays(199), ""},
      // Brackets in a string, after an escaped quote, are no nesting.
      {"brackets in a string", kSession, "\"x\\\"" + std::string(100'000, '[') + "\"", ""},
      {"an answer over 32 MB", kSession, "\"" + std::string(33u << 20, 'x') + "\"",
       "/session/s1/execute/sync: the driver's answer is larger than 32 MB"},
  };
  FixtureServer server(FixtureServer::Scheme::kHttp);
  server.route_text("/session/s1", valued("null"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server.route_bytes("/session", c.new_session);
    server.route_bytes("/session/s1/execute/sync", valued(c.script));
    const std::string command = "WebDriver POST " + server.origin();
    on_small_stack([&] {
      auto session = gui::automation::new_webdriver_session(server.origin(), Json::object());
      core::Result<AnswerJson> answer = core::make_error("not sent");
      if (session.ok()) answer = (*session)->execute_script("return 1;", Json::array());
      if (c.error.empty()) {
        ASSERT_TRUE(answer.ok()) << answer.error().full();
        EXPECT_EQ(answer->dump(), c.script);
        return;
      }
      const core::Error& error = !session.ok() ? session.error() : answer.error();
      EXPECT_EQ(error.display(), command + c.error);
    });
  }
}

// A driver that never answers a navigation: the stop flag cuts the request off, later commands
// are not sent at all, and Delete Session still goes out.
TEST(WebDriverClientStop, TheStopFlagCutsARequestOffAndKeepsTheNextOnesFromBeingSent) {
  FixtureServer server(FixtureServer::Scheme::kHttp);
  server.route_text("/session", kSession);
  server.route_text("/session/s1", valued("null"));
  FixtureRoute never;
  never.body = valued("null");
  never.delay_seconds = 3600;
  server.route("/session/s1/url", never);
  auto session = gui::automation::new_webdriver_session(server.origin(), Json::object());
  ASSERT_TRUE(session.ok()) << session.error().full();
  std::atomic<bool> stop{false};
  (*session)->watch_stop(&stop);

  auto navigating = std::async(std::launch::async, [&] { return (*session)->navigate("http://127.0.0.1:1/"); });
  const auto asked = [&] {
    for (const auto& r : server.requests())
      if (r.path == "/session/s1/url") return true;
    return false;
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!asked() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(asked()) << "the navigation never reached the driver";
  stop = true;
  ASSERT_EQ(navigating.wait_for(std::chrono::seconds(60)), std::future_status::ready)
      << "the navigation went on after the stop flag was raised";
  const core::Status cut = navigating.get();
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error().display(),
            "WebDriver POST " + server.origin() + "/session/s1/url: " + std::string(gui::automation::kStoppedUnderWay));
  EXPECT_TRUE(gui::automation::may_have_acted(cut.error()));

  server.clear_requests();
  auto found = (*session)->find_element(Locator::css("footer"));
  ASSERT_FALSE(found.ok());
  EXPECT_FALSE(gui::automation::may_have_acted(found.error())) << found.error().full();
  EXPECT_TRUE((*session)->quit().ok());
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, "DELETE");
}

// Which failures may hide a command the driver carried out.
TEST(WebDriverClientStop, WhatAFailureSaysOfTheCommand) {
  const struct {
    const char* cause;
    bool may_have_acted;
  } cases[] = {
      {"no such element: Unable to locate element", false},
      {"stale element reference: stale element not found", false},
      {"element click intercepted: Element is not clickable", false},
      {"element not interactable", false},
      {"WebDriver: the session has ended", false},
      {"timeout: Timed out receiving message from renderer: 10.000", true},
      {"unknown error: cannot determine loading status", true},
      {"WebDriver POST http://127.0.0.1:9515/session/s/element/e/click: Recv failure: Connection reset by peer", true},
      {"WebDriver POST http://127.0.0.1:9515/session/s/element/e/click: Operation timed out after 330000 ms", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gui::automation::may_have_acted(core::Error(c.cause)), c.may_have_acted) << c.cause;
}

}  // namespace
}  // namespace ostrel::test
