// Which texts the banner's download button hands to the default handler.
#include <gtest/gtest.h>

#include "ui/rules/web_link.h"

namespace ostrel::test {
namespace {

TEST(WebLink, OnlyHttpAndHttpsAddresses) {
  struct Case {
    const char* text;
    bool link;
  };
  // Only an http or https scheme, in any letter case, followed by a host is accepted. An empty
  // host, a third slash, blanks, a line feed, a leading space, other schemes and a leading dash
  // are all refused.
  const Case cases[] = {
      {"https://example.org/velisto.zip", true},
      {"http://example.org", true},
      {"HTTPS://Example.org/a", true},
      {"https://", false},
      {"https:///etc/passwd", false},
      {"file:///etc/passwd", false},
      {"-help", false},
      {"javascript:alert(1)", false},
      {"", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n", false},
      {"ftp://example.org", false},
      {" https://example.org", false},
  };
  // Each text is passed to is_web_link as it stands, with no trimming by the test.
  for (const auto& c : cases) EXPECT_EQ(gui::ui::is_web_link(c.text), c.link) << c.text;
}

}  // namespace
}  // namespace ostrel::test
