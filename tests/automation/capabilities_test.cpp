// Capability sets of Chrome and Firefox sessions and the proxy rules.
#include <gtest/gtest.h>

#include "automation/webdriver/capabilities.h"
#include "core/fs_path.h"
#include "support/files/temp_dir.h"

namespace ostrel::test {
namespace {

using gui::automation::Json;

TEST(CapabilitiesTest, ChromeArguments) {
  TempDir dir;
  // The profile folder and its "BrowserProfile" parent do not exist yet; they are created as a
  // side effect of the calls that are given a profile.
  const auto profile = dir / "BrowserProfile" / "Chrome";
  const struct {
    std::optional<std::filesystem::path> profile;
    std::optional<std::string> proxy;
    std::vector<std::string> args;
  } cases[] = {
      {std::nullopt, std::nullopt, {"--start-maximized"}},
      {profile, std::nullopt, {"--start-maximized", "--user-data-dir=" + core::path_to_utf8(profile)}},
      {std::nullopt, "10.0.0.5:3128", {"--start-maximized", "--proxy-server=http://10.0.0.5:3128"}},
      {std::nullopt, "http://10.0.0.5:3128", {"--start-maximized", "--proxy-server=http://10.0.0.5:3128"}},
      {std::nullopt, "socks5://u:p@h:1080", {"--start-maximized", "--proxy-server=socks5://u:p@h:1080"}},
      {std::nullopt, "proxy.local/x://y", {"--start-maximized", "--proxy-server=proxy.local/x://y"}},
      {profile,
       "h:1",
       {"--start-maximized", "--user-data-dir=" + core::path_to_utf8(profile), "--proxy-server=http://h:1"}},
  };
  for (const auto& c : cases) {
    auto caps = gui::automation::chrome_capabilities(c.profile, c.proxy);
    ASSERT_TRUE(caps.ok()) << caps.error().full();
    // Both sides are compared as dumped text, so key order and argument order have to match
    // exactly, not only the set of values.
    const Json expected = {{"browserName", "chrome"}, {"goog:chromeOptions", {{"args", c.args}}}};
    EXPECT_EQ(caps->dump(), expected.dump());
  }
  // Only the two cases with a profile could have created this folder, so this checks that
  // chrome_capabilities makes the missing parents too.
  EXPECT_TRUE(std::filesystem::is_directory(profile)) << "created with its parents";
}

TEST(CapabilitiesTest, FirefoxArgumentsAndProxyPreferencesInOrder) {
  TempDir dir;
  const auto profile = dir / "BrowserProfile" / "Firefox";
  // With neither a profile nor a proxy, Firefox gets only the maximize argument and no "prefs"
  // object at all.
  auto plain = gui::automation::firefox_capabilities(std::nullopt, std::nullopt);
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(plain->dump(), R"({"browserName":"firefox","moz:firefoxOptions":{"args":["--start-maximized"]}})");

  // A proxy turns into prefs rather than an argument. Type 1 is set, and the same host and port go
  // to both the http and ssl entries, parsed as firefox_proxy_host_port does it.
  auto full = gui::automation::firefox_capabilities(profile, "http://10.0.0.5:3128");
  ASSERT_TRUE(full.ok()) << full.error().full();
  const std::string p = core::path_to_utf8(profile);
  // Json(p).dump() quotes and escapes the path the same way the result is serialized, so paths
  // with backslashes or non-ASCII names still compare equal.
  EXPECT_EQ(full->dump(),
            R"({"browserName":"firefox","moz:firefoxOptions":{"args":["--start-maximized","-profile",)" +
                Json(p).dump() +
                R"(],"prefs":{"network.proxy.type":1,"network.proxy.http":"10.0.0.5","network.proxy.http_port":3128,)"
                R"("network.proxy.ssl":"10.0.0.5","network.proxy.ssl_port":3128}}})");
  EXPECT_TRUE(std::filesystem::is_directory(profile));
}

TEST(CapabilitiesTest, FirefoxProxyHostAndPort) {
  const struct {
    const char* text;
    const char* host;
    std::int64_t port;
  } cases[] = {
      {"10.0.0.5:3128", "10.0.0.5", 3128},
      {"http://10.0.0.5:3128", "10.0.0.5", 3128},
      {"http://http://https://10.0.0.5:3128", "10.0.0.5", 3128},
      {"https://http://h:1", "http", 8080},  // "http://" is only removed before "https://"
      {"proxy.local", "proxy.local", 8080},
      {"proxy.local:abc", "proxy.local", 8080},
      {"proxy.local:", "proxy.local", 8080},
      {"proxy.local:80:90", "proxy.local", 8080},
      {"h:+81", "h", 81},
      {"h:-1", "h", -1},
      {"h:+-1", "h", 8080},
      {"h: 81", "h", 8080},
      {"h:99999999999", "h", 8080},
      {"socks5://h:1080", "socks5", 8080},
      {"", "", 8080},
  };
  // ProxyHostPort is compared whole, and the input text is streamed out so a failure names its
  // case.
  for (const auto& c : cases) {
    EXPECT_EQ(gui::automation::firefox_proxy_host_port(c.text), (gui::automation::ProxyHostPort{c.host, c.port}))
        << c.text;
  }
}

// A regular file stands where a parent folder should be, so the profile folder cannot be created;
// the capabilities are still built and the argument is still emitted.
TEST(CapabilitiesTest, ProfileFolderThatCannotBeCreatedStillGivesTheArgument) {
  TempDir dir;
  dir.write("file", "x");
  const auto blocked = dir / "file" / "Chrome";
  auto caps = gui::automation::chrome_capabilities(blocked, std::nullopt);
  ASSERT_TRUE(caps.ok());
  // Index 1 holds the profile argument, because "--start-maximized" is always at index 0.
  EXPECT_EQ((*caps)["goog:chromeOptions"]["args"][1], "--user-data-dir=" + core::path_to_utf8(blocked));
}

// name_not_text gives a path that is not valid UTF-8. Each builder returns an error whose display
// starts with a prefix naming the part that failed; rfind(prefix, 0) == 0 is used as a starts-with
// test.
TEST(CapabilitiesTest, TextsThatAreNotUtf8AreRefused) {
  TempDir dir;
  const auto bad_dir = dir.path() / test::name_not_text();
  EXPECT_EQ(
      gui::automation::chrome_capabilities(bad_dir, std::nullopt).error().display().rfind("chrome profile arg: ", 0),
      0u);
  EXPECT_EQ(
      gui::automation::firefox_capabilities(bad_dir, std::nullopt).error().display().rfind("firefox profile dir: ", 0),
      0u);
  // A lone 0xFF byte is not valid UTF-8, so the proxy text is refused before it is split or
  // prefixed.
  EXPECT_EQ(gui::automation::chrome_capabilities(std::nullopt, "h:\xFF").error().display().rfind("proxy arg: ", 0), 0u);
  EXPECT_EQ(gui::automation::firefox_capabilities(std::nullopt, "h:\xFF").error().display().rfind("ff proxy: ", 0), 0u);
}

}  // namespace
}  // namespace ostrel::test
