/*
 * These tests run SmtpTransport, made by build_transport from an SmtpConfig and
 * SmtpTransportOptions, against test::SmtpServer. The server is a local process started in a named
 * mode that scripts its behaviour: plain, STARTTLS or implicit TLS, refusals, stalls and dropped
 * connections. Each test builds letters with build_message and calls test_connection or send. It
 * then checks the result's ok, permanent, unconfirmed and stopped flags and text, along with what
 * the server reports it received. Timeouts, and a stop flag set from another thread, check that
 * every wait ends; certificate texts depend on the platform's TLS back end.
 */
#include "email_send/smtp_transport.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <future>

#include "email_send/letter.h"
#include "support/files/temp_dir.h"
#include "support/servers/free_port.h"
#include "support/servers/local_tls.h"
#include "support/servers/smtp_server.h"

namespace ostrel::gui::email_send {
namespace {

using namespace std::chrono_literals;
using test::SmtpServer;

// What refusals of a certificate say (curl's TLS back ends word them apart).
#ifdef _WIN32
constexpr const char* kUntrusted = "schannel";
constexpr const char* kNameMismatch = "failed to match connection hostname";
#else
constexpr const char* kUntrusted = "SSL certificate problem";
// Here a name mismatch only needs "SSL" somewhere in the text.
constexpr const char* kNameMismatch = "SSL";
#endif

SmtpConfig account(const SmtpServer& server, std::string encryption, std::string password = "secret") {
  SmtpConfig c;
  c.host = "127.0.0.1";
  c.port = server.port();
  c.encryption = std::move(encryption);
  c.username = "user";
  c.password = std::move(password);
  c.from_email = "sender@example.com";
  c.from_name = "Велисто";
  return c;
}

// Passes the server's own certificate as the CA file, so the TLS modes verify against it; the
// "certificate not trusted" row shows what happens without it.
SmtpTransportOptions trusting(const SmtpServer& server) {
  SmtpTransportOptions o;
  o.ca_file = server.ca_file();
  return o;
}

// Returns nullptr after recording a failure, so callers follow it with ASSERT_TRUE(t).
std::unique_ptr<SmtpTransport> transport(const SmtpConfig& c, const SmtpTransportOptions& o) {
  auto t = build_transport(c, o);
  EXPECT_TRUE(t.ok()) << (t.ok() ? "" : t.error().display());
  return t.ok() ? std::move(t).value() : nullptr;
}

MailMessage letter(const SmtpConfig& c, const std::string& to, const std::string& html = "<p>Текст</p>") {
  EmailParams p;
  p.smtp = c;
  auto m =
      build_message(EmailItem{to, "Проверка 🎉", html, 0}, p, std::chrono::system_clock::now(), core::thread_random());
  EXPECT_TRUE(m.ok());
  return m.ok() ? *m : MailMessage{};
}

// Only the exact lower-case words "none" and "ssl" select plain and implicit TLS. Any other text,
// including empty, upper case or "tls", gives STARTTLS.
TEST(SmtpTransport, SecurityByEncryptionText) {
  const std::pair<const char*, SmtpSecurity> cases[] = {
      {"none", SmtpSecurity::plain},   {"ssl", SmtpSecurity::implicit_tls}, {"starttls", SmtpSecurity::starttls},
      {"", SmtpSecurity::starttls},    {"SSL", SmtpSecurity::starttls},     {"None", SmtpSecurity::starttls},
      {"tls", SmtpSecurity::starttls},
  };
  for (const auto& [text, kind] : cases) EXPECT_EQ(smtp_security(text), kind) << text;
}

// build_transport checks the host before any connection. It refuses an empty host, a leading '-',
// and a slash, '@', blank, '?', '#' or CR LF, each of which would change the URL. IPv4, IPv6 with
// or without brackets, and a non-ASCII domain name are accepted.
TEST(SmtpTransport, HostNamesThatWouldChangeTheUrlAreRefused) {
  SmtpConfig c;
  c.port = 25;
  for (const char* host : {"", "mail.example.com/evil", "user@mail.example.com", "mail example.com", "a?b", "a#b",
                           "mail.example.com\r\n", "-bad"}) {
    c.host = host;
    const auto t = build_transport(c);
    ASSERT_FALSE(t.ok()) << host;
    EXPECT_TRUE(t.error().display().starts_with("некорректное имя SMTP-сервера")) << t.error().display();
  }
  for (const char* host : {"smtp.example.com", "127.0.0.1", "::1", "[::1]", "почта.рф"}) {
    c.host = host;
    EXPECT_TRUE(build_transport(c).ok()) << host;
  }
}

// Each connection kind: the connection test logs in and succeeds, a letter arrives over TLS
// where asked for, after a login, with its envelope, and lines that begin with a dot survive.
TEST(SmtpTransport, EachConnectionKindTestsAndSends) {
  struct Case {
    const char* mode;
    const char* encryption;
    bool tls;
  };
  for (const Case& kind :
       {Case{"plain", "none", false}, Case{"starttls", "starttls", true}, Case{"implicit", "ssl", true}}) {
    SCOPED_TRACE(kind.mode);
    SmtpServer server(kind.mode);
    const auto c = account(server, kind.encryption);
    auto t = transport(c, trusting(server));
    ASSERT_TRUE(t);
    const auto tested = t->test_connection();
    ASSERT_TRUE(tested.ok()) << tested.error().display();
    EXPECT_TRUE(*tested);
    // Lines beginning with one or two dots need SMTP's dot escaping on the wire, and the server
    // must store them as written. Only the bare address reaches RCPT TO, while the To header keeps
    // the display name.
    const auto sent = t->send(letter(c, "Клиент <client@example.org>", "<p>.точка в начале</p>\n.\n..две"));
    ASSERT_TRUE(sent.ok()) << sent.text();
    const auto got = server.messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["mail_from"], "sender@example.com");
    EXPECT_EQ(got[0]["rcpt_tos"], nlohmann::json({"client@example.org"}));
    EXPECT_TRUE(got[0]["authenticated"]);
    // tls must be true in the two encrypted modes and false in plain mode.
    EXPECT_EQ(got[0]["tls"], kind.tls);
    const auto& s = got[0]["summary"];
    EXPECT_EQ(s["subject"], "Проверка 🎉");
    EXPECT_EQ(s["to"][0]["name"], "Клиент");
    EXPECT_EQ(s["from"][0]["name"], "Велисто");
    EXPECT_EQ(s["body"]["parts"][1]["text"], "<p>.точка в начале</p>\r\n.\r\n..две");
  }
}

// libcurl's verbose output carries the AUTH exchange: none of it may reach stderr.
TEST(SmtpTransport, NothingOfTheLoginIsPrinted) {
  SmtpServer server("plain");
  const auto c = account(server, "none");
  test::TempDir dir;
  const auto captured = dir / "stderr.txt";
  // stderr (descriptor 2) points at a file for one connection test and one send, then is restored.
  // The flush before each switch keeps earlier buffered output out of the file and captured output
  // out of the console.
  fflush(stderr);
  const int saved = dup(2);
  FILE* f = fopen(captured.string().c_str(), "w");
  dup2(fileno(f), 2);
  auto t = transport(c, trusting(server));
  const bool tested = t && t->test_connection().ok();
  const bool sent = t && t->send(letter(c, "a@example.org")).ok();
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  fclose(f);
  EXPECT_TRUE(tested);
  EXPECT_TRUE(sent);
  // The file must be empty: the check covers any output at all, not only the password.
  EXPECT_EQ(test::read_all(captured), "");
}

// A 1 MiB attachment with a non-ASCII name must arrive over STARTTLS under its name and at its
// full size.
TEST(SmtpTransport, LargeLetterOverStartTls) {
  SmtpServer server("starttls");
  const auto c = account(server, "starttls");
  test::TempDir dir;
  std::string bytes(1 << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 24);
  EmailParams p;
  p.smtp = c;
  p.attachments = {dir.write("данные.bin", bytes)};
  const auto m = build_message(EmailItem{"a@example.org", "Вложение", "<p>x</p>", 0}, p,
                               std::chrono::system_clock::now(), core::thread_random());
  ASSERT_TRUE(m.ok());
  auto t = transport(c, trusting(server));
  ASSERT_TRUE(t);
  const auto sent = t->send(*m);
  ASSERT_TRUE(sent.ok()) << sent.text();
  const auto got = server.messages();
  ASSERT_EQ(got.size(), 1u);
  const auto& att = got[0]["summary"]["body"]["parts"][1];
  EXPECT_EQ(att["filename"], "данные.bin");
  EXPECT_EQ(att["size"], bytes.size());
}

// Refusals by recipient: 550 is permanent, 451 is not; both texts carry the server's reply.
TEST(SmtpTransport, RecipientRefusals) {
  SmtpServer server("plain");
  const auto c = account(server, "none");
  auto t = transport(c, trusting(server));
  ASSERT_TRUE(t);
  // The recipient address selects the server's reply, 550 or 451. Both texts must be passed
  // through into the result.
  const auto permanent = t->send(letter(c, "reject550@example.org"));
  EXPECT_FALSE(permanent.ok());
  EXPECT_TRUE(permanent.permanent());
  EXPECT_NE(permanent.text().find("550 5.1.1 Mailbox unavailable"), std::string::npos) << permanent.text();
  const auto temporary = t->send(letter(c, "temp451@example.org"));
  EXPECT_FALSE(temporary.ok());
  EXPECT_FALSE(temporary.permanent());
  EXPECT_NE(temporary.text().find("451 4.3.0 Try again later"), std::string::npos) << temporary.text();
  // Neither refused letter was stored.
  EXPECT_TRUE(server.messages().empty());
  // One connection per letter: the next letter still goes.
  EXPECT_TRUE(t->send(letter(c, "ok@example.org")).ok());
  EXPECT_EQ(server.messages().size(), 1u);
}

// A distinctive password, so that it can be found in any error text that contains it.
constexpr const char* kSecretPassword = "Pa55-w0rd-never-shown";

// One row of expect_failure, with the server mode, encryption, host, trust and password to use,
// and the text and permanent flag the results must show.
struct FailureCase {
  const char* name;
  const char* mode;
  const char* encryption;
  std::string host;
  bool trust;  // hand the server's certificate over as the CA file
  std::string password;
  std::string expected;  // part of the error text
  bool permanent_send;
  std::string or_expected = {};  // another text it may hold instead
};

// True when the text contains expected, or contains or_expected where that is given. An empty
// or_expected never counts.
bool holds(const std::string& text, const FailureCase& c) {
  return text.find(c.expected) != std::string::npos ||
         (!c.or_expected.empty() && text.find(c.or_expected) != std::string::npos);
}

// The connection test and a send both fail with the expected text, no text shows the
// password, and a server that would take a letter without a login gets none.
void expect_failure(const FailureCase& c, std::chrono::seconds timeout = 30s) {
  SCOPED_TRACE(c.name);
  // Where running_under_wine() is true, an untrusted certificate is not refused, so such rows are
  // skipped with a printed note instead of failing.
  if (!c.trust && std::string_view(c.encryption) != "none" && test::running_under_wine()) {
    std::printf("not run here: %s (wine's Schannel takes a certificate no root vouches for)\n", c.name);
    return;
  }
  SmtpServer server(c.mode);
  auto cfg = account(server, c.encryption, c.password);
  cfg.host = c.host;
  SmtpTransportOptions o;
  if (c.trust) o.ca_file = server.ca_file();
  o.connect_timeout = timeout;
  o.response_timeout = timeout;
  auto t = transport(cfg, o);
  ASSERT_TRUE(t);
  const auto started = std::chrono::steady_clock::now();
  const auto tested = t->test_connection();
  // test_connection must return within the configured timeout plus 10 s, so a hanging connection
  // fails the test instead of stalling it.
  EXPECT_LT(std::chrono::steady_clock::now() - started, timeout + 10s);
  ASSERT_FALSE(tested.ok());
  EXPECT_TRUE(holds(tested.error().display(), c)) << tested.error().display();
  EXPECT_EQ(tested.error().display().find(kSecretPassword), std::string::npos);
  const auto sent = t->send(letter(cfg, "ok@example.org"));
  ASSERT_FALSE(sent.ok());
  EXPECT_TRUE(holds(sent.text(), c)) << sent.text();
  EXPECT_EQ(sent.text().find(kSecretPassword), std::string::npos);
  // A wrong password and a missing AUTH are permanent; STARTTLS and certificate failures are not.
  EXPECT_EQ(sent.permanent(), c.permanent_send) << sent.text();
  EXPECT_TRUE(server.messages().empty());
}

// The rows are a wrong password (the server's 535), a server without AUTH (refused before any
// letter), STARTTLS asked for but not offered, an untrusted certificate, and a trusted certificate
// reached under a different host name.
TEST(SmtpTransport, LoginAndSecurityFailures) {
  const FailureCase cases[] = {
      {"wrong password", "plain", "none", "127.0.0.1", true, kSecretPassword, "535", true},
      {"server offers no AUTH", "noauth", "none", "127.0.0.1", true, "secret",
       "сервер не предлагает вход (AUTH): без входа письма не отправляются", true},
      {"STARTTLS required but not offered", "nostarttls", "starttls", "127.0.0.1", true, "secret", "STARTTLS", false},
      {"certificate not trusted", "implicit", "ssl", "127.0.0.1", false, "secret", kUntrusted, false},
      {"certificate for another name", "starttls", "starttls", "localhost", true, "secret", kNameMismatch, false},
  };
  for (const auto& c : cases) expect_failure(c);
}

TEST(SmtpTransport, StalledServersEndByTimeOut) {
  const FailureCase cases[] = {
      // Still connecting: libcurl's limit or the reply limit, whichever looks first.
      {"server stalls after EHLO", "stall", "none", "127.0.0.1", true, "secret", "time", false,
       "сервер не ответил за 1 с"},
      {"server never greets", "silent", "none", "127.0.0.1", true, "secret", "time", false},
  };
  // 1 s timeouts keep the stall rows short; expect_failure also checks that each ends within 11 s.
  for (const auto& c : cases) expect_failure(c, 1s);
}

// A letter of `bytes` body bytes, far more than the sockets between client and server hold.
MailMessage big_letter(size_t bytes) {
  // The letter holds two headers, then 76 'x' and a CRLF per line until the size reaches bytes, so
  // it may pass bytes by up to 77. build_message is not used.
  MailMessage m{"sender@example.com", "a@example.org", "From: sender@example.com\r\nSubject: big\r\n\r\n"};
  const std::string line(76, 'x');
  while (m.data.size() < bytes) m.data += line + "\r\n";
  return m;
}

// The reply to the end of the letter has time of its own, longer than every other reply's.
TEST(SmtpTransport, TheEndOfTheLetterGetsItsOwnTime) {
  SmtpServer server("slowdata");  // answers 4 s after the letter came
  const auto c = account(server, "none");
  SmtpTransportOptions o;
  // 2 s is shorter than the server's 4 s delay, so the send can succeed only because the reply to
  // the letter's end is timed separately, with final_reply_timeout at its default here.
  o.response_timeout = 2s;
  auto t = transport(c, o);
  ASSERT_TRUE(t);
  const auto sent = t->send(letter(c, "a@example.org"));
  EXPECT_TRUE(sent.ok()) << sent.text();
  EXPECT_EQ(server.messages().size(), 1u);
}

// Once the whole letter went, a failure is "unconfirmed": the letter may have arrived. A failure
// before its end is an ordinary one.
TEST(SmtpTransport, AFailureAfterTheWholeLetterIsUnconfirmed) {
  struct Case {
    const char* name;
    const char* mode;
    bool big;
    bool unconfirmed;
    std::string text;
    size_t stored;
  };
  // A cut connection or a missing reply after the whole letter counts as unconfirmed, and the
  // server stored the letter. A server that stops reading the 64 MiB letter, or a 451 at RCPT, is
  // an ordinary failure with nothing stored.
  const Case cases[] = {
      {"connection cut before the reply", "dropdata", false, true, "", 1},
      {"no reply in the letter's time", "stalldata", false, true, "сервер не ответил за 1 с после конца письма", 1},
      {"server stops reading mid-letter", "stallbody", true, false, "сервер не ответил за 1 с", 0},
      {"recipient refused for now", "plain", false, false, "451 4.3.0 Try again later", 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SmtpServer server(k.mode);
    const auto c = account(server, "none");
    SmtpTransportOptions o;
    o.response_timeout = 1s;
    o.final_reply_timeout = 1s;
    auto t = transport(c, o);
    ASSERT_TRUE(t);
    const auto sent =
        t->send(k.big ? big_letter(64 << 20) : letter(c, k.unconfirmed ? "a@example.org" : "temp451@example.org"));
    ASSERT_FALSE(sent.ok());
    EXPECT_EQ(sent.unconfirmed(), k.unconfirmed) << sent.text();
    EXPECT_FALSE(sent.permanent());
    EXPECT_FALSE(sent.stopped());
    // The dropdata row's expected text is empty, and find("") always matches, so that row checks
    // only the flags.
    EXPECT_NE(sent.text().find(k.text), std::string::npos) << sent.text();
    EXPECT_EQ(server.messages().size(), k.stored);
  }
}

// Stop cuts every wait on the server: before the greeting, mid-letter and before the reply to
// the letter's end. A letter cut short is not sent; one that went whole is unconfirmed.
TEST(SmtpTransport, StopCutsEveryWait) {
  enum class Want { test_error, stopped, unconfirmed };
  struct Case {
    const char* name;
    const char* mode;
    const char* mark;  // the server's mark of the moment to stop at
    Want want;
  };
  const Case cases[] = {
      {"server never greets, connection test", "silent", "accepted", Want::test_error},
      {"server never greets, letter", "silent", "accepted", Want::stopped},
      {"server stops reading mid-letter", "stallbody", "data", Want::stopped},
      {"no reply to the letter's end", "stalldata", "data", Want::unconfirmed},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SmtpServer server(k.mode);
    const auto c = account(server, "none");
    SmtpTransportOptions o;  // the product's waits: only stop can end these in time
    auto t = transport(c, o);
    ASSERT_TRUE(t);
    std::atomic<bool> stop{false};
    const bool big = std::string_view(k.mode) == "stallbody";
    const MailMessage m = big ? big_letter(64 << 20) : letter(c, "a@example.org");
    // The exchange runs on another thread with the same stop flag. The test waits for the server
    // to report the mark, then sets stop, and the call must return within 20 s even though the
    // transport's own waits are at their defaults.
    auto sending = std::async(std::launch::async, [&]() -> std::pair<SmtpSendResult, std::string> {
      if (k.want == Want::test_error) {
        const auto tested = t->test_connection(stop);
        // For the connection test only the error text is checked, and a stop must turn it into the
        // plain stop message.
        return {SmtpSendResult::success(), tested.ok() ? "" : tested.error().display()};
      }
      return {t->send(m, stop), ""};
    });
    ASSERT_TRUE(server.wait_for_mark(k.mark)) << "the server never saw the moment to stop at";
    stop = true;
    ASSERT_EQ(sending.wait_for(20s), std::future_status::ready) << "stop did not end the exchange";
    const auto [sent, test_error] = sending.get();
    // A stop before the letter was complete means "stopped by the user, letter not sent". A stop
    // while waiting for the reply to the letter's end means "stopped by the user before the
    // server's reply" and is unconfirmed.
    switch (k.want) {
      case Want::test_error:
        EXPECT_EQ(test_error, "остановлено пользователем");
        break;
      case Want::stopped:
        EXPECT_TRUE(sent.stopped()) << sent.text();
        EXPECT_FALSE(sent.unconfirmed());
        EXPECT_EQ(sent.text(), "остановлено пользователем — письмо не отправлено");
        break;
      case Want::unconfirmed:
        EXPECT_TRUE(sent.unconfirmed()) << sent.text();
        EXPECT_EQ(sent.text(), "остановлено пользователем до ответа сервера");
        break;
    }
  }
}

// A port and an encryption setting that do not match: the error says so in words.
TEST(SmtpTransport, APortThatWantsOtherEncryptionIsNamed) {
  struct Case {
    const char* name;
    const char* mode;
    const char* encryption;
    std::string expected;
  };
  // Each text names the port through {}, filled in below with the server's port. A TLS-first port
  // sends no readable greeting to plain or STARTTLS, SSL on a plain port fails the handshake, and
  // SSL on a silent port never finishes it.
  const Case cases[] = {
      {"STARTTLS on an SSL port", "implicit", "starttls",
       "сервер не прислал приветствие SMTP: возможно, порт {} ждёт SSL"},
      {"no encryption on an SSL port", "implicit", "none",
       "сервер не прислал приветствие SMTP: возможно, порт {} ждёт SSL"},
      {"SSL on a plain port", "plain", "ssl", "не удалось установить SSL: похоже, порт {} без SSL с первого байта"},
      {"SSL on a port that never answers", "silent", "ssl",
       "сервер не завершил установку SSL: возможно, порт {} без SSL"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SmtpServer server(k.mode);
    const auto c = account(server, k.encryption);
    SmtpTransportOptions o;
    // Only the TLS modes have a CA file. It is passed when present, so the error comes from the
    // mismatch and not from trust.
    if (std::filesystem::exists(server.ca_file())) o.ca_file = server.ca_file();
    o.connect_timeout = 1s;
    auto t = transport(c, o);
    ASSERT_TRUE(t);
    std::vector<std::string> expected = {fmt::format(fmt::runtime(k.expected), server.port())};
#ifdef _WIN32
    // Schannel keeps waiting for a TLS answer where OpenSSL sees the plain greeting at once.
    if (std::string_view(k.mode) == "plain")
      expected.push_back(fmt::format("сервер не завершил установку SSL: возможно, порт {} без SSL", server.port()));
#endif
    // Matching is by prefix, so details may follow the named cause.
    const auto named = [&](const std::string& text) {
      return std::any_of(expected.begin(), expected.end(), [&](const std::string& e) { return text.starts_with(e); });
    };
    const auto tested = t->test_connection();
    ASSERT_FALSE(tested.ok());
    EXPECT_TRUE(named(tested.error().display())) << tested.error().display();
    const auto sent = t->send(letter(c, "a@example.org"));
    EXPECT_TRUE(named(sent.text())) << sent.text();
    // A failure before the letter was sent is never unconfirmed.
    EXPECT_FALSE(sent.unconfirmed());
    EXPECT_TRUE(server.messages().empty());
  }
}

// A 502 reply to NOOP makes test_connection return ok holding false: the server answered but
// refused the command.
TEST(SmtpTransport, NoopRefusedIsFalseNotAnError) {
  SmtpServer server("noop502");
  auto t = transport(account(server, "none"), trusting(server));
  ASSERT_TRUE(t);
  const auto tested = t->test_connection();
  ASSERT_TRUE(tested.ok()) << tested.error().display();
  EXPECT_FALSE(*tested);
}

// test_connection waits for the reply to QUIT, and silence there gives exactly this error.
TEST(SmtpTransport, QuitWithoutReplyIsAnError) {
  SmtpServer server("noquit");
  auto t = transport(account(server, "none"), trusting(server));
  ASSERT_TRUE(t);
  const auto tested = t->test_connection();
  ASSERT_FALSE(tested.ok());
  EXPECT_EQ(tested.error().display(), "сервер не ответил на QUIT");
}

// free_port gives a port with no listener, so connecting fails. The error only has to be
// non-empty, and a failed connection is not permanent.
TEST(SmtpTransport, NothingListening) {
  SmtpConfig c;
  c.host = "127.0.0.1";
  c.port = test::free_port();
  c.username = "user";
  c.from_email = "sender@example.com";
  c.encryption = "none";
  auto t = build_transport(c);
  ASSERT_TRUE(t.ok());
  const auto tested = (*t)->test_connection();
  ASSERT_FALSE(tested.ok());
  EXPECT_FALSE(tested.error().display().empty());
  const auto sent = (*t)->send(letter(c, "a@example.org"));
  EXPECT_FALSE(sent.ok());
  EXPECT_FALSE(sent.permanent());
}

}  // namespace
}  // namespace ostrel::gui::email_send
