// The messenger site roots and host names of addresses.
#include <gtest/gtest.h>

#include "automation/messenger_sites.h"

namespace ostrel::test {
namespace {

// A default-constructed MessengerSites holds the live site roots, each without a trailing slash.
TEST(MessengerSitesTest, ProductRoots) {
  const gui::automation::MessengerSites real;
  EXPECT_EQ(real.whatsapp, "https://web.whatsapp.com");
  EXPECT_EQ(real.max, "https://web.max.ru");
  EXPECT_EQ(real.telegram, "https://web.telegram.org");
}

// url_host drops the scheme, any user part before '@', the port, and the path, query or fragment.
// A bracketed IPv6 host keeps its brackets, and text with no scheme still yields its host.
TEST(MessengerSitesTest, HostOfAnAddress) {
  const struct {
    const char* url;
    const char* host;
  } cases[] = {
      {"https://web.whatsapp.com", "web.whatsapp.com"},
      {"https://web.whatsapp.com/send?phone=79001234567&text=%D0%9F", "web.whatsapp.com"},
      {"https://web.telegram.org/k/#?tgaddr=tg%3A%2F%2Fresolve", "web.telegram.org"},
      {"https://web.max.ru/", "web.max.ru"},
      {"http://127.0.0.1:8123/whatsapp/send?phone=1", "127.0.0.1"},
      {"http://user@host:1/x", "host"},
      {"http://[::1]:80/", "[::1]"},
      {"web.max.ru/path", "web.max.ru"},
  };
  for (const auto& c : cases) EXPECT_EQ(gui::automation::url_host(c.url), c.host) << c.url;
}

}  // namespace
}  // namespace ostrel::test
