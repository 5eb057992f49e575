// Broadcasts end to end in Chromium against the fake WhatsApp Web, Max Web and Telegram Web
// sites: the real loop and page dialogues, waits shortened only through the pacing.
#include <gtest/gtest.h>

#include "automation/broadcast_browser_fixture.h"

namespace ostrel::test {
namespace {

// Seven recipients go through the fake WhatsApp site with reply waiting on, one for each outcome
// the loop can give. The remark after each item names the outcome the site produces for that
// number.
TEST_F(BroadcastBrowserTest, WhatsApp) {
  // The reply delay makes the fake site answer only after a pause. The reply wait for 79000000002
  // therefore has to watch the page, not find the answer already there.
  prepare("whatsapp", {{"reply_delay_ms", kReplyDelayMs}});
  gui::automation::BroadcastParams params;
  params.country_code = "7";
  params.messenger = core::MessengerKind::WhatsApp;
  params.wait_for_reply = true;
  // The exclusion holds ten digits without the country code, yet it matches the listed
  // 79000000003. Entries are compared as people, not as strings.
  params.excluded = {"9000000003"};
  // The four-argument item adds a follow-up text and a reply wait in seconds. The 6 s wait of
  // 79000000031 is reported below as 0 minutes, because the wait is shown in whole minutes. Its
  // follow-up never leaves, since no answer comes.
  params.items = {
      item("79000000001", "Привет, мир"),                              // sent
      item("79000000004", "нет номера"),                               // invalid
      item("79000000008", "со второй попытки"),                        // temporary, then sent
      item("79000000003", "исключён"),                                 // excluded
      item("79000000002", "ждём ответа", "после ответа", kReplyWait),  // reply arrives
      item("79000000031", "без ответа", "не уйдёт", 6),                // no reply in time
      item("abc", "не номер"),                                         // no usable number
  };
  // run gives the loop's result with its per-recipient records, together with every journal line
  // the run wrote.
  auto [r, journal] = run(params);
  // A failure of a single recipient lives in the records. Only a run-level error makes the result
  // not ok, and then its full text is printed.
  ASSERT_TRUE(r.ok()) << r.error().full();
  // Each record is shown as "+ " or "- " by whether it counts as sent, followed by its comment.
  // The timed-out reply wait still counts as sent, since its first message went.
  EXPECT_EQ(comments(r), (std::map<std::string, std::string>{
                             {"79000000001", "+ "},
                             {"79000000004", "- Нет в WhatsApp / неверный номер"},
                             {"79000000008", "+ "},
                             {"79000000003", "- Исключён (файл отказных)"},
                             {"79000000002", "+ Ответ получен — сообщение отправлено"},
                             {"79000000031", "+ Нет ответа за 0 мин — сообщение не отправлено"},
                             {"abc", "- Некорректный номер"},
                         }));
  // The site keys chats by the ten digits. 79000000008 got its text once even though its first
  // attempt failed. 79000000031 got only its first message, not the follow-up.
  EXPECT_EQ(received("whatsapp"), (std::map<std::string, Lines>{
                                      {"9000000001", {"Привет, мир"}},
                                      {"9000000008", {"со второй попытки"}},
                                      {"9000000002", {"ждём ответа", "после ответа"}},
                                      {"9000000031", {"без ответа"}},
                                  }));
  // Exactly one OK click reached the site across all seven recipients.
  EXPECT_EQ(site("whatsapp").site_events("ok_click").size(), 1u);
  // journal is a plain list of lines, so each check below looks for an exact whole line.
  const auto has = [&](const std::string& line) {
    return std::find(journal.begin(), journal.end(), line) != journal.end();
  };
  EXPECT_TRUE(has("WhatsApp Web: сессия активна (список чатов найден)."));
  // The retry line carries the temporary reason and the 3 s wait before the second attempt.
  EXPECT_TRUE(has("Временная ошибка для 79000000008: Таймаут интерфейса чата — повторная попытка через 3 с…"));
  EXPECT_TRUE(has("💬 Ответ получен: 79000000002"));
  EXPECT_TRUE(has("Отправлено сообщение после ответа: 79000000002"));
  EXPECT_TRUE(has("Нет ответа за 0 мин: 79000000031"));
}

// The preview's send control is there but refuses every click: the record says it did not take
// the click, not that it is missing, and nothing is sent.
TEST_F(BroadcastBrowserTest, WhatsAppImageSendControlThatRefusesClicks) {
  // No site options are set: the refusal comes from the number 79000000027 alone.
  prepare("whatsapp", {});
  // The image is written to a place that both the harness and the browser can reach.
  const auto image =
      harness().write_shared_file("refused.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, 'x'));
  gui::automation::BroadcastParams params;
  params.country_code = "7";
  params.image_path = image;
  params.items = {item("79000000027", "не нажмётся")};
  auto [r, journal] = run(params);
  ASSERT_TRUE(r.ok()) << r.error().full();
  ASSERT_EQ(r.records.size(), 1u);
  EXPECT_FALSE(r.records[0].sent);
  const std::string refused = "Вложение: кнопка отправки вложения не нажалась: element click intercepted";
  // Only the start is compared, because the driver's own error text follows it.
  EXPECT_EQ(r.records[0].comment.substr(0, refused.size()), refused) << r.records[0].comment;
  // The chat was opened twice. A click the page intercepted is known not to have sent, so the loop
  // may try the same recipient again.
  EXPECT_EQ(site("whatsapp").site_events("open").size(), 2u) << "a refused click is safe to try again";
  EXPECT_TRUE(site("whatsapp").site_events("sent").empty());
}

TEST_F(BroadcastBrowserTest, WhatsAppImageAndCheckOnly) {
  prepare("whatsapp", {});
  const auto image =
      harness().write_shared_file("photo.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, 'x'));
  gui::automation::BroadcastParams params;
  params.country_code = "7";
  params.image_path = image;
  // The second number opens a chat whose page has no file input. Its attachment step fails before
  // anything is sent.
  params.items = {item("79000000001", "Подпись"), item("79000000020", "без поля файла")};
  auto [r, journal] = run(params);
  ASSERT_TRUE(r.ok()) << r.error().full();
  EXPECT_EQ(comments(r), (std::map<std::string, std::string>{
                             {"79000000001", "+ "}, {"79000000020", "- Вложение: не найден input для картинки"}}));
  const auto sent = site("whatsapp").site_events("sent");
  ASSERT_EQ(sent.size(), 1u);
  // With an image, the text goes as the caption of the preview rather than as a separate message.
  EXPECT_EQ(sent[0]["via"], "preview");
  EXPECT_EQ(sent[0]["caption"], "Подпись");
  EXPECT_EQ(sent[0]["image"]["name"], "photo.png");
  // No chat was opened with the text prefilled, which would have sent the text apart from the
  // image.
  for (const auto& e : site("whatsapp").site_events("open")) EXPECT_TRUE(e["text"].is_null()) << e.dump();

  // The second half reuses the same site, so the events from the image run are cleared first.
  site("whatsapp").clear();
  gui::automation::BroadcastParams check;
  check.country_code = "7";
  // check_only wins over wait_for_reply: nothing is sent and no reply is waited for. This holds
  // even though the first item has a follow-up and a 30 s wait.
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
  // 79000000007 fails for a temporary reason on both attempts. It ends refused, with the reason of
  // the second attempt.
  EXPECT_EQ(comments(r), (std::map<std::string, std::string>{
                             {"79000000001", "+ "},
                             {"79000000004", "- Нет в Max / ошибка номера"},
                             {"79000000007", "- Таймаут интерфейса чата Max"},
                             {"79000000002", "+ Ответ получен — сообщение отправлено"},
                         }));
  // Max chats are keyed by the ten digits as well. The invalid number and the twice-failed one
  // received nothing.
  EXPECT_EQ(received("max"), (std::map<std::string, Lines>{
                                 {"9000000001", {"Привет из Max"}},
                                 {"9000000002", {"ждём ответа", "после ответа"}},
                             }));
  // The final refusal after a retry is journaled as "Отказ" with the reason.
  EXPECT_NE(std::find(journal.begin(), journal.end(), "Отказ 79000000007: Таймаут интерфейса чата Max"), journal.end());
  EXPECT_NE(std::find(journal.begin(), journal.end(), "Max Web: сессия активна (основной интерфейс)."), journal.end());
}

TEST_F(BroadcastBrowserTest, Telegram) {
  // switch_ms keeps the previous chat in the page for 1.2 s after the address changes. Each send
  // therefore has to make sure the chat on screen is the new one.
  prepare("telegram", {{"reply_delay_ms", kReplyDelayMs}, {"switch_ms", 1200}});
  gui::automation::BroadcastParams params;
  params.country_code = "7";
  params.messenger = core::MessengerKind::Telegram;
  params.wait_for_reply = true;
  // This path does not exist, yet the run still succeeds, because Telegram drops the image with a
  // journal line.
  params.image_path = "/nonexistent.png";
  // The entries mix usernames, a formatted phone and "@@@". The last leaves no username once its
  // at signs are taken away.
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
  // The site keys chats by its peer field. Usernames arrive lower-cased with an at sign, and the
  // phone as +7 with ten digits, so "@Chat_User" reached "@chat_user".
  EXPECT_EQ(received("telegram", "peer"), (std::map<std::string, Lines>{
                                              {"@chat_user", {"по имени"}},
                                              {"+79000000001", {"по номеру"}},
                                              {"@reply_user", {"ждём ответа", "после ответа"}},
                                          }));
  // value with a default of true makes an event that lacks the wrong_chat field fail as well.
  for (const auto& e : site("telegram").site_events("sent")) EXPECT_FALSE(e.value("wrong_chat", true)) << e.dump();
  // Index 0 holds the session line, so the image notice is the first line after login.
  EXPECT_EQ(journal.at(1), "Вложения поддерживаются только в WhatsApp — картинка пропущена.");
}

// Only the hash changes between two Telegram recipients, and the first chat's editor stays in
// the page a while: the second message must still reach the second recipient only.
TEST_F(BroadcastBrowserTest, TelegramNeverWritesIntoThePreviousChat) {
  // Both ways the previous chat can linger are run: replaced only after a delay, or left in place
  // for good when the next chat never opens.
  for (const bool keep_chat : {false, true}) {
    SCOPED_TRACE(keep_chat ? "the previous chat stays for good" : "the previous chat is replaced late");
    // keep_chat_on_error leaves the first chat on screen when the next recipient's chat fails to
    // open. switch_ms of 1.5 s delays the ordinary replacement.
    prepare("telegram", {{"switch_ms", 1500}, {"keep_chat_on_error", keep_chat ? 1 : 0}});
    gui::automation::BroadcastParams params;
    params.messenger = core::MessengerKind::Telegram;
    // silent_user never gets a chat. With keep_chat, its message could only land in first_peer's
    // chat if the loop wrote into whatever editor was showing.
    params.items = keep_chat ? std::vector{item("first_peer", "первому"), item("silent_user", "никому")}
                             : std::vector{item("first_peer", "первому"), item("second_peer", "второму")};
    auto [r, journal] = run(params);
    ASSERT_TRUE(r.ok()) << r.error().full();
    const auto sent = site("telegram").site_events("sent");
    for (const auto& e : sent) EXPECT_FALSE(e.value("wrong_chat", true)) << e.dump();
    if (keep_chat) {
      EXPECT_EQ(received("telegram", "peer"), (std::map<std::string, Lines>{{"@first_peer", {"первому"}}}));
      // The second recipient is recorded as not sent rather than delivered through the wrong chat.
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
}  // namespace
}  // namespace ostrel::test
