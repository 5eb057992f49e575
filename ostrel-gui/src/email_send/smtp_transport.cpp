#include "email_send/smtp_transport.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "core/ascii.h"
#include "core/utf8.h"
#include "email_send/mime_header.h"
#include "net/curl_global.h"

namespace ostrel::gui::email_send {
namespace {

// The EHLO name: libcurl would send the machine's name, which may not be ASCII.
constexpr const char* kEhloName = "localhost";

constexpr const char* kNoAuthOffered = "сервер не предлагает вход (AUTH): без входа письма не отправляются";
constexpr const char* kLoginNotConfirmed = "сервер не подтвердил вход (нет ответа 235)";
constexpr const char* kQuitFailed = "сервер не ответил на QUIT";
constexpr const char* kBadHost = "некорректное имя SMTP-сервера: «{}»";
constexpr const char* kStopped = "остановлено пользователем";
constexpr const char* kStoppedMidLetter = "остановлено пользователем — письмо не отправлено";
constexpr const char* kStoppedBeforeReply = "остановлено пользователем до ответа сервера";
constexpr const char* kNoReply = "сервер не ответил за {} с";
constexpr const char* kNoFinalReply = "сервер не ответил за {} с после конца письма";
// A port and an encryption setting that do not match: the usual ports are 465 for SSL from
// the first byte, 587 for STARTTLS and 25 for both STARTTLS and none.
constexpr const char* kNoGreeting =
    "сервер не прислал приветствие SMTP: возможно, порт {} ждёт SSL с первого байта (обычно это порт 465) — "
    "выберите шифрование SSL или порт 587 со STARTTLS";
constexpr const char* kTlsNotCompleted =
    "сервер не завершил установку SSL: возможно, порт {} без SSL с первого байта (обычно это порты 587 и 25) — "
    "выберите STARTTLS или порт 465 с SSL";
constexpr const char* kTlsRefused =
    "не удалось установить SSL: похоже, порт {} без SSL с первого байта (обычно это порты 587 и 25) — "
    "выберите STARTTLS или порт 465 с SSL";

bool valid_host(std::string_view host, bool& ipv6) {
  ipv6 = false;
  if (host.empty() || host.size() > 253 || !core::is_valid_utf8(host)) return false;
  if (host.find(':') != std::string_view::npos) {
    ipv6 = true;
    for (const char c : host)
      if (!(core::is_ascii_alnum(c) || c == ':' || c == '.')) return false;
    return true;
  }
  for (const char ch : host) {
    const auto c = static_cast<unsigned char>(ch);
    if (!(c >= 0x80 || core::is_ascii_alnum(ch) || c == '-' || c == '.')) return false;
  }
  return host.front() != '.' && host.front() != '-';
}

// What one SMTP exchange saw of the server, and the limits it keeps. Only the server's lines
// are read: the client's carry the credentials and are never looked at or kept; of them only
// the moment they went counts.
struct Exchange {
  using Clock = std::chrono::steady_clock;

  const std::atomic<bool>* stop = nullptr;
  std::chrono::seconds response_timeout{30};
  std::chrono::seconds final_reply_timeout{600};

  std::string partial;
  std::string refusal;  // the server's last 4xx or 5xx reply line
  bool refused_after_login = false;
  bool auth_offered = false;
  bool logged_in = false;
  bool quit_confirmed = false;
  bool gate_closed = false;
  std::string_view upload;
  size_t uploaded = 0;

  Clock::time_point last_activity = Clock::now();
  Clock::time_point final_since;
  bool greeted = false;         // a first line came from the server
  bool body_handed = false;     // the last byte of the letter went to libcurl: it may arrive whole
  bool awaiting_final = false;  // every byte went out: the reply to the end of data is awaited
  bool final_replied = false;   // the server answered after the whole letter
  bool stopped = false;
  bool timed_out = false;

  void server_line(std::string_view line) {
    greeted = true;
    if (body_handed) final_replied = true;
    if (line.size() < 3) return;
    int code = 0;
    for (size_t i = 0; i < 3; ++i) {
      if (!core::is_ascii_digit(line[i])) return;
      code = code * 10 + (line[i] - '0');
    }
    std::string_view text = line.substr(3);
    if (!text.empty() && (text[0] == '-' || text[0] == ' ')) text.remove_prefix(1);
    if (code == 250 && text.size() >= 4 && core::ascii_istarts_with(text, "AUTH") &&
        (text.size() == 4 || text[4] == ' ' || text[4] == '='))
      auth_offered = true;
    if (code == 235) logged_in = true;
    if (code == 221) quit_confirmed = true;
    if (code >= 400) {
      refusal = mime::header_safe_text(line);
      refused_after_login = logged_in;
    }
  }

  // False ends the transfer: a stop, or a reply later than its limit. Before the greeting
  // libcurl's connect limit rules.
  bool carry_on(curl_off_t sent) {
    if (stop->load()) {
      stopped = true;
      return false;
    }
    const auto now = Clock::now();
    if (body_handed && !awaiting_final && sent >= static_cast<curl_off_t>(upload.size())) {
      awaiting_final = true;
      final_since = now;
    }
    if (awaiting_final && !final_replied) {
      timed_out = now - final_since > final_reply_timeout;
      return !timed_out;
    }
    timed_out = greeted && now - last_activity > response_timeout;
    return !timed_out;
  }
};

int on_debug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  if (type != CURLINFO_TEXT) ex->last_activity = Exchange::Clock::now();
  if (type != CURLINFO_HEADER_IN) return 0;
  ex->partial.append(data, size);
  size_t start = 0;
  while (true) {
    const size_t nl = ex->partial.find('\n', start);
    if (nl == std::string::npos) break;
    std::string_view line(ex->partial.data() + start, nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ex->server_line(line);
    start = nl + 1;
  }
  ex->partial.erase(0, start);
  if (ex->partial.size() > 4096) ex->partial.clear();
  return 0;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
  return static_cast<Exchange*>(user)->carry_on(sent) ? 0 : 1;
}

size_t on_read(char* buffer, size_t size, size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  // No letter leaves without a confirmed login, even when the server would take it.
  if (!ex->auth_offered || !ex->logged_in) {
    ex->gate_closed = true;
    return CURL_READFUNC_ABORT;
  }
  const size_t n = std::min(size * count, ex->upload.size() - ex->uploaded);
  std::memcpy(buffer, ex->upload.data() + ex->uploaded, n);
  ex->uploaded += n;
  if (ex->uploaded == ex->upload.size()) ex->body_handed = true;
  return n;
}

class CurlSmtpTransport final : public SmtpTransport {
 public:
  CurlSmtpTransport(std::string url, SmtpSecurity security, uint16_t port, std::string username, std::string password,
                    SmtpTransportOptions options)
      : url_(std::move(url)),
        security_(security),
        port_(port),
        username_(std::move(username)),
        password_(std::move(password)),
        options_(std::move(options)) {}

  core::Result<bool> test_connection(const std::atomic<bool>& stop) override {
    Exchange ex;
    char errbuf[CURL_ERROR_SIZE] = {0};
    CURL* h = prepare(ex, stop, errbuf);
    if (!h) return core::make_error("curl_easy_init");
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    const CURLcode rc = curl_easy_perform(h);
    const std::string text = error_text(rc, errbuf, ex);
    // After the login the only command is NOOP: a refusal then is NOOP's.
    const bool noop_refused = rc == CURLE_WEIRD_SERVER_REPLY && ex.refused_after_login;
    curl_easy_cleanup(h);  // sends QUIT
    if (ex.stopped) return core::make_error(kStopped);
    if (rc != CURLE_OK && !noop_refused) return core::make_error(text);
    if (!ex.auth_offered) return core::make_error(kNoAuthOffered);
    if (!ex.logged_in) return core::make_error(kLoginNotConfirmed);
    if (!ex.quit_confirmed) return core::make_error(kQuitFailed);
    return rc == CURLE_OK;
  }

  SmtpSendResult send(const MailMessage& message, const std::atomic<bool>& stop) override {
    Exchange ex;
    ex.upload = message.data;
    char errbuf[CURL_ERROR_SIZE] = {0};
    CURL* h = prepare(ex, stop, errbuf);
    if (!h) return SmtpSendResult::failure("curl_easy_init", false);
    const std::string from = "<" + message.envelope_from + ">";
    const std::string to = "<" + message.envelope_to + ">";
    curl_slist* rcpt = curl_slist_append(nullptr, to.c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, on_read);
    curl_easy_setopt(h, CURLOPT_READDATA, &ex);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.data.size()));
    const CURLcode rc = curl_easy_perform(h);
    long code = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    const std::string text = error_text(rc, errbuf, ex);
    curl_easy_cleanup(h);
    curl_slist_free_all(rcpt);
    if (ex.gate_closed) return SmtpSendResult::failure(ex.auth_offered ? kLoginNotConfirmed : kNoAuthOffered, true);
    if (rc == CURLE_OK) return SmtpSendResult::success();
    // The whole letter went and no reply says what became of it: it may have been taken.
    const bool may_have_gone = ex.body_handed && !ex.final_replied;
    if (ex.stopped)
      return may_have_gone ? SmtpSendResult::unconfirmed(kStoppedBeforeReply)
                           : SmtpSendResult::stopped(kStoppedMidLetter);
    if (may_have_gone) return SmtpSendResult::unconfirmed(text);
    return SmtpSendResult::failure(text, code >= 500 && code <= 599);
  }

 private:
  CURL* prepare(Exchange& ex, const std::atomic<bool>& stop, char* errbuf) const {
    CURL* h = curl_easy_init();
    if (!h) return nullptr;
    ex.stop = &stop;
    ex.response_timeout = options_.response_timeout;
    ex.final_reply_timeout = options_.final_reply_timeout;
    curl_easy_setopt(h, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(h, CURLOPT_USERNAME, username_.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password_.c_str());
    curl_easy_setopt(h, CURLOPT_USE_SSL, security_ == SmtpSecurity::starttls ? CURLUSESSL_ALL : CURLUSESSL_NONE);
    net::set_tls_verification(h, options_.ca_file);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options_.connect_timeout.count()));
    // libcurl holds every reply to one limit; the shorter one for all but the last reply is
    // kept by on_progress, which also watches a stalled upload.
    const auto longest = std::max(options_.response_timeout, options_.final_reply_timeout);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(longest.count()) + 1);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &ex);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);  // feeds on_debug only
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, on_debug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &ex);
    return h;
  }

  // libcurl's message, with the server's refusal when there was one, or what a wait that
  // ended tells of the likely cause.
  std::string error_text(CURLcode rc, const char* errbuf, const Exchange& ex) const {
    if (rc == CURLE_OK) return {};
    if (ex.timed_out)
      return ex.awaiting_final ? fmt::format(kNoFinalReply, options_.final_reply_timeout.count())
                               : fmt::format(kNoReply, options_.response_timeout.count());
    std::string text = core::to_utf8_lossy(errbuf[0] ? errbuf : curl_easy_strerror(rc));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    text = mime::header_safe_text(text);
    if (!ex.refusal.empty()) text += fmt::format(" ({})", ex.refusal);
    if (!ex.greeted && !ex.stopped) {
      const bool implicit = security_ == SmtpSecurity::implicit_tls;
      if (rc == CURLE_OPERATION_TIMEDOUT)
        return fmt::format(fmt::runtime(implicit ? kTlsNotCompleted : kNoGreeting), port_) + ": " + text;
      if (rc == CURLE_SSL_CONNECT_ERROR && implicit) return fmt::format(kTlsRefused, port_) + ": " + text;
    }
    return text;
  }

  std::string url_;
  SmtpSecurity security_;
  uint16_t port_;
  std::string username_;
  std::string password_;
  SmtpTransportOptions options_;
};

}  // namespace

SmtpSecurity smtp_security(std::string_view encryption) {
  if (encryption == "none") return SmtpSecurity::plain;
  if (encryption == "ssl") return SmtpSecurity::implicit_tls;
  return SmtpSecurity::starttls;
}

core::Result<std::unique_ptr<SmtpTransport>> build_transport(const SmtpConfig& config) {
  return build_transport(config, SmtpTransportOptions{});
}

core::Result<std::unique_ptr<SmtpTransport>> build_transport(const SmtpConfig& config,
                                                             const SmtpTransportOptions& options) {
  if (auto ready = net::curl_ready(); !ready.ok()) return std::move(ready).error();
  const SmtpSecurity security = smtp_security(config.encryption);
  bool ipv6 = false;
  std::string host = config.host;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (!valid_host(host, ipv6)) return core::make_error(fmt::format(kBadHost, mime::header_safe_text(config.host)));
  const std::string url = fmt::format("{}://{}:{}/{}", security == SmtpSecurity::implicit_tls ? "smtps" : "smtp",
                                      ipv6 ? "[" + host + "]" : host, config.port, kEhloName);
  return std::unique_ptr<SmtpTransport>(
      std::make_unique<CurlSmtpTransport>(url, security, config.port, config.username, config.password, options));
}

}  // namespace ostrel::gui::email_send
