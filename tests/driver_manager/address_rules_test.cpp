#include "driver_manager/address_rules.h"

#include <gtest/gtest.h>

namespace ostrel::gui::driver_manager {
namespace {

struct UrlCase {
  const char* typed;
  bool firefox;
  const char* canonical;
  bool local;
  uint16_t port;
};

TEST(DriverUrl, NormalizeTable) {
  const UrlCase cases[] = {
      {"", false, "http://127.0.0.1:9515", true, 9515},
      {"", true, "http://127.0.0.1:4444", true, 4444},
      {"   \t", false, "http://127.0.0.1:9515", true, 9515},
      {"\u00a0\u2003 ", true, "http://127.0.0.1:4444", true, 4444},
      {"ftp://host", false, "http://127.0.0.1:9515", true, 9515},
      {"ftp://host", true, "http://127.0.0.1:4444", true, 4444},
      {"http://", false, "http://127.0.0.1:9515", true, 9515},
      {"http://", true, "http://127.0.0.1:4444", true, 4444},
      {"192.168.1.20:4444", false, "http://127.0.0.1:9515", true, 9515},
      {"192.168.1.20:4444", true, "http://127.0.0.1:4444", true, 4444},
      {"localhost:9515", false, "http://127.0.0.1:9515", true, 9515},
      {"http://127.0.0.1", false, "http://127.0.0.1:9515", true, 9515},
      {"http://127.0.0.1", true, "http://127.0.0.1:4444", true, 4444},
      {"HTTP://LOCALHOST:4444/", false, "http://LOCALHOST:9515", true, 9515},
      {"http://127.0.0.1:4445/wd/hub/", false, "http://127.0.0.1:4445/wd/hub", true, 4445},
      {"http://192.168.1.20:4444", false, "http://192.168.1.20:4444", false, 4444},
      {"http://127.0.0.1:9515", true, "http://127.0.0.1:4444", true, 4444},
      {"http://127.0.0.1:4444", false, "http://127.0.0.1:9515", true, 9515},
      {"http://127.0.0.1:4444", true, "http://127.0.0.1:4444", true, 4444},
      {"http://user@localhost", false, "http://user@localhost:9515", true, 9515},
      {"http://user@localhost:4444/x", false, "http://user@localhost:9515/x", true, 9515},
      {"http://user:pa:ss@127.0.0.1:4444", false, "http://user:pa:ss@127.0.0.1:9515", true, 9515},
      {"http://[::1]", false, "http://[::1]:9515", false, 9515},
      {"http://[::1]:4444", false, "http://[::1]:4444", false, 4444},
      {"http://10.0.0.5:5555/127.0.0.1", false, "http://10.0.0.5:5555/127.0.0.1", true, 5555},
      {"http://example.com:4444/localhost/", false, "http://example.com:9515/localhost", true, 9515},
      {"http://localhost:", false, "http://localhost:", true, 9515},
      {"http://127.0.0.1:70000", false, "http://127.0.0.1:70000", true, 9515},
      {"http://localhost:abc", false, "http://localhost:abc:9515", true, 9515},
      {"https://127.0.0.1", false, "https://127.0.0.1:9515", true, 9515},
      {"HtTpS://Remote.Example.COM/Wd", true, "https://Remote.Example.COM:4444/Wd", false, 4444},
      {"http://127.0.0.1:9515////", false, "http://127.0.0.1:9515", true, 9515},
      {"http://127.0.0.1:9515/a//b//", false, "http://127.0.0.1:9515/a//b", true, 9515},
      {"  http://127.0.0.1:9515/ \n", false, "http://127.0.0.1:9515", true, 9515},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "typed \"" << c.typed << "\" firefox " << c.firefox);
    const std::string once = normalize_webdriver_url(c.typed, c.firefox);
    EXPECT_EQ(once, c.canonical);
    EXPECT_EQ(normalize_webdriver_url(once, c.firefox), once) << "not idempotent";
    EXPECT_EQ(is_local_url(once), c.local);
    EXPECT_EQ(listen_port_from_normalized(once, c.firefox), c.port);
  }
}

TEST(DriverUrl, PortReading) {
  struct Case {
    const char* url;
    bool firefox;
    uint16_t port;
  };
  const Case cases[] = {
      {"http://[::1]:+4444", false, 4444},  {"http://[::1]:abc", false, 9515},
      {"http://[::1]", true, 4444},         {"http://[::1]:80:90", false, 9515},
      {"ftp://host:1234", false, 9515},     {"host:1234", true, 4444},
      {"http://a:b@h:1234/p", false, 1234}, {"http://h:65535", false, 65535},
      {"http://h:65536", true, 4444},       {"http://h:", false, 9515},
      {"HTTP://H:80", false, 80},           {"http://h:+80", false, 9515},
      {"https://h:00443/x:1", false, 443},  {"http://h:99999999999999999999", false, 9515},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(listen_port_from_normalized(c.url, c.firefox), c.port) << c.url;
  }
}

TEST(DriverUrl, HostWithoutPortAndLocality) {
  const std::pair<const char*, const char*> hosts[] = {
      {"[::1]:4444", "[::1]"}, {"[::1]", "[::1]"},       {"[::1]:4444:5", "[::1]"}, {"host:4444", "host"},
      {"host:", "host:"},      {"host:abc", "host:abc"}, {"host", "host"},          {"a:b:9515", "a:b"},
  };
  for (const auto& [in, out] : hosts) EXPECT_EQ(host_without_numeric_port(in), out) << in;

  EXPECT_TRUE(is_local_url("http://LocalHost:1"));
  EXPECT_TRUE(is_local_url("x127.0.0.1y"));
  EXPECT_FALSE(is_local_url("http://127.0.0.2:9515"));
  EXPECT_FALSE(is_local_url("http://[::1]:9515"));
}

TEST(DriverUrl, PasswordIsMasked) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://user:secret@127.0.0.1:9515/status", "http://user:***@127.0.0.1:9515/status"},
      {"https://u:p@ss@host:1", "https://u:***@host:1"},
      {"http://user@localhost:9515", "http://user@localhost:9515"},
      {"http://127.0.0.1:9515/a@b:c", "http://127.0.0.1:9515/a@b:c"},
      {"http://127.0.0.1:9515", "http://127.0.0.1:9515"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(mask_url_password(in), out) << in;
}

}  // namespace
}  // namespace ostrel::gui::driver_manager
