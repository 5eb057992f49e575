// Broadcasts end to end in Chromium against the fake WhatsApp Web, Max Web and Telegram Web
// sites: the real loop and page dialogues, waits shortened only through the pacing.
#include <gtest/gtest.h>

#include <map>

#include <future>

#include <fmt/format.h>

#include "automation/run_entry.h"
#include "automation/run_loops.h"
#include "automation/send_press.h"
#include "automation/webdriver/client.h"
#include "core/fs_path.h"
#include "support/browser/browser_test.h"
#include "support/files/temp_dir.h"
#include "support/runs/fast_pacing.h"
#include "support/runs/run_journal.h"
#include "support/servers/driver_proxy.h"

namespace ostrel::test {
namespace {

using Lines = std::vector<std::string>;

class BroadcastBrowserTest : public BrowserTest {
 protected:
  // Each site at the root of its own server, as the product sees the real ones.
  static PageServer& site(const std::string& name) {
    static std::map<std::string, std::unique_ptr<PageServer>> servers;
    auto& s = servers[name];
    if (!s) s = std::make_unique<PageServer>(test_site_dir(name));
    return *s;
  }

  struct Outcome {
    gui::automation::BroadcastResult result;
    Lines journal;
  };

  // The fake sites as the messengers, waits through `pacing`.
  static gui::automation::RunDependencies sites_env(FastPacing& pacing) {
    gui::automation::RunDependencies env;
    env.pacing = &pacing;
    env.sites =
        gui::automation::MessengerSites{site("whatsapp").url(""), site("max").url(""), site("telegram").url("")};
    return env;
  }

  // One run of the real loop in the shared session; the engine's waits take a twentieth of
  // their time, so the pages' own delays (real time) fall inside the engine's waits.
  static Outcome run(const gui::automation::BroadcastParams& params, std::atomic<bool>* stop_flag = nullptr,
                     gui::automation::WebDriverSession* through = nullptr) {
    TempDir data;
    FastPacing pacing(20);
    const gui::automation::RunDependencies env = sites_env(pacing);
    RunJournal journal;
    gui::automation::JournalSink sink = journal.sink();
    std::atomic<bool> stop{false}, pause{false};
    const core::RunFiles files = core::run_files(data.path(), core::RunKind::Broadcast, "s_");
    const gui::automation::RunContext context{
        stop_flag ? *stop_flag : stop, pause, sink, data.path(), "s_", env, files};
    auto result = gui::automation::broadcast_loop(params, through ? *through : session(), context);
    return {std::move(result), journal.lines};
  }

  // A whole run through run_broadcast, its driver reached through `proxy`: a session of its own.
  static Outcome run_via(const DriverProxy& proxy, gui::automation::BroadcastParams params,
                         const std::atomic<bool>& stop) {
    TempDir data;
    FastPacing pacing(20);
    const gui::automation::RunDependencies env = sites_env(pacing);
    params.webdriver_url = proxy.url();
    RunJournal journal;
    std::atomic<bool> pause{false};
    auto result = gui::automation::run_broadcast(journal.sink(), params, stop, pause, data.path(), "s_", env);
    return {std::move(result), journal.lines};
  }

  // The reply dialogue counts the chat's incoming messages after sending and waits for one
  // more: the page answers late enough to come after that count even on a loaded machine, and
  // the wait (checks a twentieth of their time apart) lasts well beyond the answer. The loop
  // goes on at the first check that sees it.
  static constexpr int kReplyDelayMs = 3000;
  static constexpr std::uint64_t kReplyWait = 600;

  static gui::automation::BroadcastItem item(std::string phone, std::string text,
                                             std::optional<std::string> reply = std::nullopt,
                                             std::uint64_t wait_secs = 0) {
    return gui::automation::BroadcastItem{std::move(phone), std::move(text), std::move(reply), 0, wait_secs};
  }

  static void prepare(const std::string& name, gui::automation::Json config) {
    site(name).clear();
    site(name).clear_config();
    config["login_delay_ms"] = 300;
    site(name).set_config(config);
  }

  // The texts each recipient received: "sent" events by key.
  static std::map<std::string, Lines> received(const std::string& name, const char* field = "key") {
    std::map<std::string, Lines> out;
    for (const auto& e : site(name).site_events("sent"))
      out[e.value(field, std::string())].push_back(e.value("text", std::string()));
    return out;
  }

  static std::map<std::string, std::string> comments(const gui::automation::BroadcastResult& r) {
    std::map<std::string, std::string> out;
    for (const auto& rec : r.records) out[rec.phone] = (rec.sent ? "+ " : "- ") + rec.comment;
    return out;
  }
};

TEST_F(BroadcastBrowserTest, WhatsApp) {
  prepare("whatsapp", {{"reply_delay_ms", kReplyDelayMs}});
  gui::automation::BroadcastParams params;
  params.country_code = "7";
  params.messenger = core::MessengerKind::WhatsApp;
  params.wait_for_reply = true;
  params.excluded = {"9000000003"};
  params.items = {
      item("79000000001", "Привет, мир"),                              // sent
      item("79000000004", "нет номера"),                               // invalid
      item("79000000008", "со второй попытки"),                        // temporary, then sent
      item("79000000003", "исключён"),                                 // excluded
      item("79000000002", "ждём ответа", "после ответа", kReplyWait),  // reply arrives
      item("79000000031", "без ответа", "не уйдёт", 6),                // no reply in time
      item("abc", "не номер"),                                         // no usable number
  };
  auto [r, journal] = run(params);
  ASSERT_TRUE(r.ok()) << r.error().full();
  EXPECT_EQ(comments(r), (std::map<std::string, std::string>{
                             {"79000000001", "+ "},
                             {"79000000004", "- Нет в WhatsApp / неверный номер"},
                             {"79000000008", "+ "},
                             {"79000000003", "- Исключён (файл отказных)"},
                             {"79000000002", "+ Ответ получен — сообщение отправлено"},
                             {"79000000031", "+ Нет ответа за 0 мин — сообщение не отправлено"},
                             {"abc", "- Некорректный номер"},
                         }));
  EXPECT_EQ(received("whatsapp"), (std::map<std::string, Lines>{
                                      {"9000000001", {"Привет, мир"}},
                                      {"9000000008", {"со второй попытки"}},
                                      {"9000000002", {"ждём ответа", "после ответа"}},
                                      {"9000000031", {"без ответа"}},
                                  }));
  EXPECT_EQ(site("whatsapp").site_events("ok_click").size(), 1u);
  const auto has = [&](const std::string& line) {
    return std::find(journal.begin(), journal.end(), line) != journal.end();
  };
  EXPECT_TRUE(has("WhatsApp Web: сессия активна (список чатов найден)."));
  EXPECT_TRUE(has("Временная ошибка для 79000000008: Таймаут интерфейса чата — повторная попытка через 3 с…"));
  EXPECT_TRUE(has("💬 Ответ получен: 79000000002"));
  EXPECT_TRUE(has("Отправлено сообщение после ответа: 79000000002"));
  EXPECT_TRUE(has("Нет ответа за 0 мин: 79000000031"));
}

TEST_F(BroadcastBrowserTest, WhatsAppImageAndCheckOnly) {
  prepare("whatsapp", {});
  const auto image =
      harness().write_shared_file("photo.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, 'x'));
  gui::automation::BroadcastParams params;
  params.country_code = "7";
  params.image_path = image;
  params.items = {item("79000000001", "Подпись"), item("79000000020", "без поля файла")};
  auto [r, journal] = run(params);
  ASSERT_TRUE(r.ok()) << r.error().full();
  EXPECT_EQ(comments(r), (std::map<std::string, std::string>{
                             {"79000000001", "+ "}, {"79000000020", "- Вложение: не найден input для картинки"}}));
  const auto sent = site("whatsapp").site_events("sent");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["via"], "preview");
  EXPECT_EQ(sent[0]["caption"], "Подпись");
  EXPECT_EQ(sent[0]["image"]["name"], "photo.png");
  for (const auto& e : site("whatsapp").site_events("open")) EXPECT_TRUE(e["text"].is_null()) << e.dump();

  site("whatsapp").clear();
  gui::automation::BroadcastParams check;
  check.country_code = "7";
  check.check_only = true;
  check.wait_for_reply = true;
  check.items = {item("79000000002", "только проверка", "нет", 30), item("79000000004", "нет номера")};
  auto [c, check_journal] = run(check);
  ASSERT_TRUE(c.ok()) << c.error().full();
  EXPECT_EQ(comments(c), (std::map<std::string, std::string>{{"79000000002", "+ Только проверка наличия"},
                                                             {"79000000004", "- Нет в WhatsApp / неверный номер"}}));
  EXPECT_TRUE(site("whatsapp").site_events("sent").empty());
}

TEST_F(BroadcastBrowserTest, Max) {
  prepare("max", {{"reply_delay_ms", kReplyDelayMs}});
  gui::automation::BroadcastParams params;
  params.country_code = "7";
  params.messenger = core::MessengerKind::Max;
  params.wait_for_reply = true;
  params.items = {
      item("79000000001", "Привет из Max"),
      item("79000000004", "нет номера"),
      item("79000000007", "никого"),  // temporary twice
      item("79000000002", "ждём ответа", "после ответа", kReplyWait),
  };
  auto [r, journal] = run(params);
  ASSERT_TRUE(r.ok()) << r.error().full();
  EXPECT_EQ(comments(r), (std::map<std::string, std::string>{
                             {"79000000001", "+ "},
                             {"79000000004", "- Нет в Max / ошибка номера"},
                             {"79000000007", "- Таймаут интерфейса чата Max"},
                             {"79000000002", "+ Ответ получен — сообщение отправлено"},
                         }));
  EXPECT_EQ(received("max"), (std::map<std::string, Lines>{
                                 {"9000000001", {"Привет из Max"}},
                                 {"9000000002", {"ждём ответа", "после ответа"}},
                             }));
  EXPECT_NE(std::find(journal.begin(), journal.end(), "Отказ 79000000007: Таймаут интерфейса чата Max"), journal.end());
  EXPECT_NE(std::find(journal.begin(), journal.end(), "Max Web: сессия активна (основной интерфейс)."), journal.end());
}

TEST_F(BroadcastBrowserTest, Telegram) {
  prepare("telegram", {{"reply_delay_ms", kReplyDelayMs}, {"switch_ms", 1200}});
  gui::automation::BroadcastParams params;
  params.country_code = "7";
  params.messenger = core::MessengerKind::Telegram;
  params.wait_for_reply = true;
  params.image_path = "/nonexistent.png";
  params.items = {
      item("@Chat_User", "по имени"),
      item("+7 (900) 000-00-01", "по номеру"),
      item("silent_user", "тишина"),  // temporary twice
      item("reply_user", "ждём ответа", "после ответа", kReplyWait),
      item("@@@", "пусто"),
      item("ghost_user", "нет такого"),  // last: its notice stays a while
  };
  auto [r, journal] = run(params);
  ASSERT_TRUE(r.ok()) << r.error().full();
  EXPECT_EQ(comments(r),
            (std::map<std::string, std::string>{
                {"@Chat_User", "+ "},
                {"+7 (900) 000-00-01", "+ "},
                {"ghost_user", "- Нет в Telegram / номер скрыт"},
                {"silent_user", "- Таймаут интерфейса чата Telegram (номер может быть скрыт настройками приватности)"},
                {"@@@", "- Пустой юзернейм"},
                {"reply_user", "+ Ответ получен — сообщение отправлено"},
            }));
  EXPECT_EQ(received("telegram", "peer"), (std::map<std::string, Lines>{
                                              {"@chat_user", {"по имени"}},
                                              {"+79000000001", {"по номеру"}},
                                              {"@reply_user", {"ждём ответа", "после ответа"}},
                                          }));
  for (const auto& e : site("telegram").site_events("sent")) EXPECT_FALSE(e.value("wrong_chat", true)) << e.dump();
  EXPECT_EQ(journal.at(1), "Вложения поддерживаются только в WhatsApp — картинка пропущена.");
}

// Only the hash changes between two Telegram recipients, and the first chat's editor stays in
// the page a while: the second message must still reach the second recipient only.
TEST_F(BroadcastBrowserTest, TelegramNeverWritesIntoThePreviousChat) {
  for (const bool keep_chat : {false, true}) {
    SCOPED_TRACE(keep_chat ? "the previous chat stays for good" : "the previous chat is replaced late");
    prepare("telegram", {{"switch_ms", 1500}, {"keep_chat_on_error", keep_chat ? 1 : 0}});
    gui::automation::BroadcastParams params;
    params.messenger = core::MessengerKind::Telegram;
    params.items = keep_chat ? std::vector{item("first_peer", "первому"), item("silent_user", "никому")}
                             : std::vector{item("first_peer", "первому"), item("second_peer", "второму")};
    auto [r, journal] = run(params);
    ASSERT_TRUE(r.ok()) << r.error().full();
    const auto sent = site("telegram").site_events("sent");
    for (const auto& e : sent) EXPECT_FALSE(e.value("wrong_chat", true)) << e.dump();
    if (keep_chat) {
      EXPECT_EQ(received("telegram", "peer"), (std::map<std::string, Lines>{{"@first_peer", {"первому"}}}));
      EXPECT_FALSE(r.records.at(1).sent);
    } else {
      EXPECT_EQ(received("telegram", "peer"),
                (std::map<std::string, Lines>{{"@first_peer", {"первому"}}, {"@second_peer", {"второму"}}}));
    }
  }
}

// The driver carries the send click out but its answer is lost. A message the page shows as
// gone is recorded as sent; one the page cannot account for (the renderer does not answer) is
// recorded as not confirmed. Either way the recipient gets it once: no second press, no retry.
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
  EXPECT_TRUE(r.records.empty());
  EXPECT_EQ(journal.back(), "Остановлено пользователем.");
  EXPECT_TRUE(site("whatsapp").site_events("sent").empty());
}

}  // namespace
}  // namespace ostrel::test
