// The WebDriver client against a local HTTP server that answers what a hostile listener on
// the driver's port could: answers nested without end and answers without end.
#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <string>

#include "automation/webdriver/client.h"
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

}  // namespace
}  // namespace ostrel::test
