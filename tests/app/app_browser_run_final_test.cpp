// Every path of a messenger or Avito worker ends with exactly one final message, and the
// per-frame update ends the run with it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/app/app_fakes.h"
#include "support/app/app_test.h"
#include "support/app/ui_messages.h"

namespace ostrel::gui::app {
namespace {

// Runs the broadcast and Avito workers through a table of cases (success, driver provisioning
// failure, an engine error result, an engine exception, and a refused thread) and checks each path
// end to end. For every case it checks the engine calls recorded by the fakes, that exactly one
// final message reaches the UI channel and comes last, and the error text it carries. It then
// feeds that message back through pump, which must clear running and copy the error into
// last_error. Each iteration rebuilds the fake engines and the app, so no state carries over
// between cases.
constexpr const char* kThreadRefused = "не удалось создать поток: Resource temporarily unavailable";
// Only the broadcast provisioning failure appends this advice; the Avito provisioning case expects
// the same WebDriver text without it.
const std::string kBroadcastAdvice =
    "\n\nОткройте «Дополнительные настройки» и убедитесь, что Chrome установлен, или снимите галочку "
    "«Авто-запуск драйвера» и запустите chromedriver вручную.";

enum class Kind { Broadcast, Avito };

// One table row: setup changes the fakes before the app is built; error is nullopt for success;
// calls is the expected engine call sequence.
struct Case {
  Kind kind;
  const char* what;
  std::function<void(test::FakeEngines&, test::RecordedThreads&)> setup;
  std::optional<std::string> error;
  std::vector<std::string> calls;
};

using BrowserRunFinal = test::AppTest;

TEST_F(BrowserRunFinal, OneFinalMessageOnEveryPath) {
  const auto no_change = [](test::FakeEngines&, test::RecordedThreads&) {};
  const auto driver_fails = [](test::FakeEngines& e, test::RecordedThreads&) { e.driver_error = "порт 9515 занят"; };
  const auto engine_throws = [](test::FakeEngines& e, test::RecordedThreads&) { e.throw_in_engine = true; };
  const auto no_thread = [](test::FakeEngines&, test::RecordedThreads& t) { t.refuse = true; };
  const std::vector<std::string> broadcast_calls{"driver", "sleep 800", "status", "broadcast"};
  const std::vector<std::string> avito_calls{"driver", "sleep 800", "status", "avito"};
  const Case cases[] = {
      {Kind::Broadcast, "success", no_change, std::nullopt, broadcast_calls},
      {Kind::Broadcast,
       "provisioning fails: the advice, no engine",
       driver_fails,
       "Не удалось запустить WebDriver: порт 9515 занят" + kBroadcastAdvice,
       {"driver"}},
      {Kind::Broadcast, "the engine fails: its display text",
       [](test::FakeEngines& e, test::RecordedThreads&) {
         e.broadcast_result =
             automation::BroadcastResult(core::make_error("no such window").context("Chrome не открылся"));
       },
       "Chrome не открылся", broadcast_calls},
      {Kind::Broadcast, "the engine throws", engine_throws, "Внутренняя ошибка: сбой движка", broadcast_calls},
      {Kind::Broadcast, "no thread: the spawner's text", no_thread, kThreadRefused, {}},
      {Kind::Avito, "success", no_change, std::nullopt, avito_calls},
      {Kind::Avito,
       "provisioning fails: the short text, no engine",
       driver_fails,
       "Не удалось запустить WebDriver: порт 9515 занят",
       {"driver"}},
      {Kind::Avito, "the engine fails: its display text",
       [](test::FakeEngines& e, test::RecordedThreads&) {
         e.avito_result = {{}, {}, core::make_error("timeout").context("Страница категории не открылась")};
       },
       "Страница категории не открылась", avito_calls},
      {Kind::Avito, "the engine throws", engine_throws, "Внутренняя ошибка: сбой движка", avito_calls},
      {Kind::Avito, "no thread: the spawner's text", no_thread, kThreadRefused, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind == Kind::Broadcast ? "broadcast: " : "avito: ") + c.what);
    // Engines get a fresh object, but the threads fake is reused, so its refuse flag from a
    // previous no-thread case must be reset by hand.
    fakes_.engines = std::make_shared<test::FakeEngines>();
    fakes_.threads->refuse = false;
    c.setup(*fakes_.engines, *fakes_.threads);
    // The app is created after setup so it is built with the fakes as this case configured them.
    app_ = fakes_.create();
    app_->config.auto_manage_webdriver = true;
    app_->config.persistent_browser_profile = false;
    if (c.kind == Kind::Broadcast) {
      app_->set_phones({"9001112233"});
      app_->message = "Здравствуйте!";
      app_->start_broadcast(fakes_.ui);
    } else {
      app_->avito_url = "https://www.avito.ru/moskva/telefony";
      app_->avito_message = "Здравствуйте! Актуально?";
      app_->start_avito(fakes_.ui);
    }
    // running is already true before any worker runs, even in the refused-thread case, so the
    // failure must be reported through the final message.
    EXPECT_TRUE(app_->running);

    // Runs the worker bodies the threads fake recorded; in the refused cases nothing was recorded.
    fakes_.threads->run();
    const test::SentToUi sent = test::take_sent(app_->ui_rx);
    EXPECT_EQ(fakes_.engines->calls, c.calls);
    ASSERT_EQ(sent.finals(), 1u);
    EXPECT_TRUE(sent.final_is_last);
    const std::optional<std::string> error =
        c.kind == Kind::Broadcast ? sent.finished.at(0).error : sent.avito.at(0).error;
    EXPECT_EQ(error, c.error);

    // take_sent drained the channel, so the final message is sent again for pump to consume; pump
    // is what ends the run.
    if (c.kind == Kind::Broadcast)
      app_->ui_tx.send(UiMsg{sent.finished.at(0)});
    else
      app_->ui_tx.send(UiMsg{sent.avito.at(0)});
    app_->pump(fakes_.ui);
    EXPECT_FALSE(app_->running);
    EXPECT_EQ(app_->last_error, c.error);
  }
}

}  // namespace
}  // namespace ostrel::gui::app
