/*
 * Tests HttpClient against a local FixtureServer: statuses and headers, certificate checks,
 * redirect rules, timeouts, cut-short and oversized bodies, proxy bypass for loopback, and the
 * status-text and origin helpers. Each test sets up routes on its own server, builds a client
 * through client_for so the server's CA file is trusted, and then uses server.requests() to tell
 * whether a request reached the server at all. Failures of transport, TLS or policy come back as a
 * not-ok result, while any HTTP status, even 404, is an ok answer.
 */
#include "net/http_client.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <fmt/format.h>

#include "support/processes/env_var.h"
#include "support/servers/fixture_server.h"
#include "support/servers/free_port.h"
#include "support/servers/local_tls.h"

namespace ostrel::gui::net {
namespace {

using namespace std::chrono_literals;
using test::FixtureRoute;
using test::FixtureServer;

// The CA file from the fixture server lets certificate verification pass against its TLS endpoint;
// a failed create is reported as a test failure here before value() is taken.
HttpClient client_for(const FixtureServer& server, std::string user_agent = "test-agent/1") {
  HttpClientOptions o;
  o.timeout = 10s;
  o.connect_timeout = 5s;
  o.user_agent = std::move(user_agent);
  o.ca_file = server.ca_file();
  auto c = HttpClient::create(o);
  EXPECT_TRUE(c.ok());
  return std::move(c).value();
}

TEST(HttpClient, GetHeadStatusesAndHeaders) {
  FixtureServer server;
  server.route_text("/a", "hello");
  server.route_text("/teapot", "short and stout", 418);
  const auto client = client_for(server);

  auto got = client.get(server.origin() + "/a");
  ASSERT_TRUE(got.ok()) << got.error().full();
  EXPECT_EQ(got->status, 200);
  EXPECT_TRUE(got->is_success());
  EXPECT_EQ(got->body, "hello");
  // The url field is the address finally answered; with no redirect it equals the request.
  EXPECT_EQ(got->url, server.origin() + "/a");

  auto head = client.head(server.origin() + "/a");
  ASSERT_TRUE(head.ok()) << head.error().full();
  EXPECT_EQ(head->status, 200);
  // HEAD yields the status with an empty body.
  EXPECT_TRUE(head->body.empty());

  // Error statuses are answers, not failures.
  auto missing = client.get(server.origin() + "/missing");
  ASSERT_TRUE(missing.ok());
  EXPECT_EQ(missing->status, 404);
  EXPECT_FALSE(missing->is_success());
  auto teapot = client.get(server.origin() + "/teapot");
  ASSERT_TRUE(teapot.ok());
  EXPECT_EQ(teapot->status, 418);
  EXPECT_EQ(teapot->body, "short and stout");

  // Per-request headers replace the client's default User-Agent and add extra ones.
  HttpRequestOptions own_agent;
  own_agent.headers = {{"User-Agent", "ostrel-gui/1"}, {"X-Probe", "1"}};
  ASSERT_TRUE(client.get(server.origin() + "/a", own_agent).ok());

  const auto log = server.requests();
  // Five requests reached the server in order: GET, HEAD, /missing, /teapot and the own_agent GET
  // at index 4; the log holds header names in lower case.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].headers.at("user-agent"), "test-agent/1");
  EXPECT_EQ(log[1].method, "HEAD");
  EXPECT_EQ(log[1].headers.at("user-agent"), "test-agent/1");
  EXPECT_EQ(log[4].headers.at("user-agent"), "ostrel-gui/1");
  EXPECT_EQ(log[4].headers.at("x-probe"), "1");

  HttpRequestOptions injected;
  // A header value holding CR LF makes the request fail instead of being sent as given.
  injected.headers = {{"X-Bad", "a\r\nHost: evil"}};
  EXPECT_FALSE(client.get(server.origin() + "/a", injected).ok());
}

TEST(HttpClient, CertificatesAreAlwaysVerified) {
  OSTREL_NEEDS_CHAIN_CHECK_WITHOUT_A_CA_FILE();
  FixtureServer server;
  server.route_text("/a", "hello");
  HttpClientOptions o;
  o.timeout = 10s;
  // Without a ca_file the fixture's certificate is not trusted: the error names the certificate
  // and the server log stays empty.
  auto untrusting = HttpClient::create(o);
  ASSERT_TRUE(untrusting.ok());
  auto refused = untrusting->get(server.origin() + "/a");
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().display().find("certificate"), std::string::npos) << refused.error().display();
  EXPECT_TRUE(server.requests().empty());

  // A CA file that does not exist makes create fail up front.
  o.ca_file = server.dir() / "no-such.pem";
  EXPECT_FALSE(HttpClient::create(o).ok());
}

TEST(HttpClient, RedirectsOnlyToHttpsAndAllowedOrigins) {
  FixtureServer server;
  const std::string origin = server.origin();
  const std::string port = std::to_string(server.port());
  server.route_text("/a", "landed");
  // A relative Location is resolved against the current address, so /same lands on origin + "/a".
  server.route_redirect("/same", 302, "/a");
  server.route_redirect("/to-http", 301, "http://127.0.0.1:" + port + "/a");
  const std::string elsewhere = "https://localhost:" + port;
  server.route_redirect("/elsewhere", 307, elsewhere + "/a");
  // A route that redirects to itself ends in "too many redirects" instead of looping.
  server.route_redirect("/loop", 302, "/loop");
  const auto client = client_for(server);

  HttpRequestOptions only_fixture;
  only_fixture.allowed_origins = {origin};

  auto followed = client.get(origin + "/same", only_fixture);
  ASSERT_TRUE(followed.ok()) << followed.error().full();
  EXPECT_EQ(followed->status, 200);
  EXPECT_EQ(followed->body, "landed");
  EXPECT_EQ(followed->url, origin + "/a");

  // Going to http is refused even when no allowed_origins are given.
  auto to_http = client.get(origin + "/to-http");
  ASSERT_FALSE(to_http.ok());
  EXPECT_EQ(to_http.error().display(), "redirect to a non-https address refused");

  auto refused = client.get(origin + "/elsewhere", only_fixture);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().display(), "address not allowed: " + elsewhere);

  auto loop = client.get(origin + "/loop");
  ASSERT_FALSE(loop.ok());
  EXPECT_EQ(loop.error().display(), "too many redirects");

  // The first address is held to the same rule, before anything is sent.
  server.clear_requests();
  HttpRequestOptions other;
  other.allowed_origins = {"https://storage.example"};
  // The starting address is checked against allowed_origins too, so no request reaches the server.
  EXPECT_FALSE(client.get(origin + "/a", other).ok());
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpClient, PlainHttpRedirectToHttpIsRefused) {
  // Over plain http a direct request is answered, but a redirect to http is refused even to the
  // same origin.
  FixtureServer server(FixtureServer::Scheme::kHttp);
  server.route_text("/a", "plain");
  server.route_redirect("/hop", 302, "/a");
  const auto client = client_for(server);
  auto direct = client.get(server.origin() + "/a");
  ASSERT_TRUE(direct.ok());
  EXPECT_EQ(direct->body, "plain");
  auto hop = client.get(server.origin() + "/hop");
  ASSERT_FALSE(hop.ok());
  EXPECT_EQ(hop.error().display(), "redirect to a non-https address refused");
}

TEST(HttpClient, TimeoutsAndPartialBodies) {
  FixtureServer server;
  FixtureRoute late;
  late.body = "late";
  late.delay_seconds = 3;
  server.route("/slow", late);
  FixtureRoute cut_short;
  cut_short.body = std::string(5000, 'x');
  cut_short.truncate = 100;
  server.route("/cut", cut_short);
  const auto client = client_for(server);

  HttpRequestOptions quick;
  // The per-request timeout replaces the client's 10 s one: the route waits 3 s, and the call must
  // give up within 2 s.
  quick.timeout = 300ms;
  const auto start = std::chrono::steady_clock::now();
  auto slow = client.get(server.origin() + "/slow", quick);
  EXPECT_FALSE(slow.ok());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);

  auto cut = client.get(server.origin() + "/cut");
  ASSERT_TRUE(cut.ok()) << cut.error().full();
  EXPECT_EQ(cut->status, 200);
  // A body cut short after its status still gives an ok result with status 200; the fault is
  // reported in body_error.
  ASSERT_TRUE(cut->body_error.has_value());
  EXPECT_LT(cut->body.size(), 5000u);

  // Nothing listening: a transport error.
  auto refused = client.get("https://127.0.0.1:" + std::to_string(test::free_port()) + "/");
  EXPECT_FALSE(refused.ok());
}

TEST(HttpClient, BodyTextIsLossyUtf8) {
  FixtureServer server;
  server.route_bytes("/bytes", std::string("ok \xff\xfe ") + "Привет");
  const auto client = client_for(server);
  auto got = client.get(server.origin() + "/bytes");
  ASSERT_TRUE(got.ok());
  // text() turns each invalid byte into U+FFFD and keeps valid Cyrillic as is.
  EXPECT_EQ(got->text(), "ok \uFFFD\uFFFD Привет");
}

TEST(HttpClient, ContentTypeAndBodyLimit) {
  FixtureServer server;
  FixtureRoute typed;
  typed.body = "12345678";
  typed.headers = {{"Content-Type", "application/json; charset=windows-1251"}};
  server.route("/typed", typed);
  const auto client = client_for(server);

  auto plain = client.get(server.origin() + "/typed");
  ASSERT_TRUE(plain.ok()) << plain.error().full();
  // content_type is the header exactly as sent, charset included.
  EXPECT_EQ(plain->content_type, "application/json; charset=windows-1251");

  HttpRequestOptions exact;
  // The bound is inclusive: an 8-byte body under max_body_bytes 8 comes back whole.
  exact.max_body_bytes = 8;
  auto fits = client.get(server.origin() + "/typed", exact);
  ASSERT_TRUE(fits.ok()) << fits.error().full();
  EXPECT_EQ(fits->body, "12345678");
}

TEST(HttpClient, BodyPastTheBoundIsStoppedWithOrWithoutALength) {
  constexpr size_t kBound = size_t{1} << 20;
  struct Case {
    const char* what;
    size_t body_bytes;
    bool chunked;
    std::optional<uint64_t> declared_length;
    bool too_large;
  };
  // With kBound = 1048576 a body of exactly that size passes with a length or in chunks, while
  // 1048577 bytes or 3 MiB of chunks are flagged; a declared 4 GiB length is flagged from the
  // header alone though only 10 bytes follow.
  const Case cases[] = {
      {"length as large as the bound", kBound, false, std::nullopt, false},
      {"chunks as large as the bound", kBound, true, std::nullopt, false},
      {"length one byte past the bound", kBound + 1, false, std::nullopt, true},
      {"chunks past the bound", 3 * kBound, true, std::nullopt, true},
      // Refused on the declared length alone: the server sends almost nothing.
      {"a declared length of 4 GiB", 10, false, uint64_t{4} << 30, true},
  };
  FixtureServer server;
  const auto client = client_for(server);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FixtureRoute route;
    // The same path is routed again in each case, so each request gets the current case's body.
    route.body_file = server.dir().write("body", std::string(c.body_bytes, 'b'));
    route.chunked = c.chunked;
    route.declared_length = c.declared_length;
    server.route("/body", route);
    HttpRequestOptions bounded;
    bounded.max_body_bytes = kBound;
    auto got = client.get(server.origin() + "/body", bounded);
    ASSERT_TRUE(got.ok()) << got.error().full();
    EXPECT_EQ(got->status, 200);
    // An oversized body still gives an ok result with status 200, an empty body and an error text
    // naming the bound.
    EXPECT_EQ(got->body_too_large, c.too_large);
    if (c.too_large) {
      EXPECT_TRUE(got->body.empty());
      EXPECT_EQ(got->body_error, fmt::format("answer larger than {} bytes", kBound));
    } else {
      EXPECT_EQ(got->body.size(), c.body_bytes);
      EXPECT_FALSE(got->body_error.has_value()) << *got->body_error;
    }
  }
}

TEST(HttpClient, LoopbackBypassesProxy) {
  FixtureServer server;
  server.route_text("/a", "direct");
  const std::string dead_proxy = "http://127.0.0.1:" + std::to_string(test::free_port());
  // Every proxy variable points at a port nothing listens on and no_proxy is unset, so success
  // shows that loopback addresses go direct.
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    test::set_env_var(name, dead_proxy.c_str());
  }
  test::unset_env_var("no_proxy");
  test::unset_env_var("NO_PROXY");
  const auto client = client_for(server);
  auto got = client.get(server.origin() + "/a");
  ASSERT_TRUE(got.ok()) << got.error().full();
  EXPECT_EQ(got->body, "direct");
}

TEST(HttpClient, StatusTextsAndOrigins) {
  EXPECT_EQ(http_status_text(404), "404 Not Found");
  EXPECT_EQ(http_status_text(200), "200 OK");
  EXPECT_EQ(http_status_text(503), "503 Service Unavailable");
  // A code without a known reason comes back as the bare number.
  EXPECT_EQ(http_status_text(599), "599");

  // url_origin lower-cases the host, fills in 443 for https, drops user, password and path, and
  // gives an empty string for a scheme other than http or https or for text with no scheme.
  EXPECT_EQ(url_origin("https://Storage.Example.com/a/b"), "https://storage.example.com:443");
  EXPECT_EQ(url_origin("http://127.0.0.1:9515/status"), "http://127.0.0.1:9515");
  EXPECT_EQ(url_origin("https://user:pw@host:8443"), "https://host:8443");
  EXPECT_EQ(url_origin("ftp://host/x"), "");
  EXPECT_EQ(url_origin("no scheme"), "");
}

}  // namespace
}  // namespace ostrel::gui::net
