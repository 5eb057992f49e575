#include "driver_manager/binaries.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/sha256.h"
#include "driver_manager/platform.h"
#include "support/files/archive_builder.h"
#include "support/servers/driver_fixture.h"
#include "support/servers/free_port.h"

namespace ostrel::gui::driver_manager {
namespace {

using test::DriverFixture;
using test::file_item;
using Lines = std::vector<std::string>;

const std::string kInstalled = "156.0.8078.149";
const std::string kStablePath = "/stable/chromedriver-linux64.zip";
const std::string kStable = "157.0.8100.10";

std::string driver_bytes(const std::string& tag) {
  std::string bytes = "#!fake driver " + tag + "\n";
  bytes.resize(kMinDriverSize + 10, 'x');
  return bytes;
}

// This platform's names: Chrome for Testing's platform, the other platform, the driver files,
// geckodriver's archive ending.
const std::string kPlatform = test::driver_platform().cft_platform;
const std::string kOtherPlatform = test::driver_platform().windows ? "linux64" : "win64";
const std::string kChromedriver = test::chromedriver_file();
const std::string kGeckodriver = test::geckodriver_file();
const std::string kGeckoArchive = test::driver_platform().windows ? ".zip" : ".tar.gz";

// geckodriver's archive as Mozilla packs it for this platform.
std::string gecko_archive(const std::string& bytes) {
  const auto item = file_item(kGeckodriver, bytes);
  return test::driver_platform().windows ? test::make_zip({item}) : test::make_tar_gz({item});
}

std::string marker(const DriverFixture& f) { return test::read_all(f.drivers() / kChromedriverMarker); }

TEST(DriverBinaries, ExactBuildIsDownloadedOnceThenReused) {
  DriverFixture f;
  f.chrome.version = kInstalled;
  f.serve_chromedriver_build(kInstalled, driver_bytes("exact"));
  const auto client = f.client();

  auto exe = ensure_chromedriver_binary(f.data.path(), client, std::nullopt, f.env());
  ASSERT_TRUE(exe.ok()) << exe.error().full();
  EXPECT_EQ(*exe, f.drivers() / kChromedriver);
  EXPECT_EQ(test::read_all(*exe), driver_bytes("exact"));
  EXPECT_EQ(marker(f), kInstalled);
  const auto build = DriverFixture::build_path(kInstalled);
  EXPECT_EQ(f.request_lines(), (Lines{"HEAD " + build, "GET " + build}));
  for (const auto& r : f.server.requests()) EXPECT_EQ(r.headers.at("user-agent"), kDriverUserAgent);

  // The same build on disk: only the lookup runs, nothing is downloaded.
  f.server.clear_requests();
  auto again = ensure_chromedriver_binary(f.data.path(), client, std::string("1.2.3.4"), f.env());
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(f.request_lines(), (Lines{"HEAD " + build}));
}

TEST(DriverBinaries, VersionSources) {
  struct Case {
    const char* what;
    std::optional<std::string> installed;
    std::optional<std::string> caller;
    std::string looked_up;
  };
  const Case cases[] = {
      {"installed wins over the caller", kInstalled, std::string("120.0.1.2"), kInstalled},
      {"empty installed falls to the caller", std::string(""), std::string("120.0.1.2"), "120.0.1.2"},
      {"no installed falls to the caller", std::nullopt, std::string("120.0.1.2"), "120.0.1.2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DriverFixture f;
    f.chrome.version = c.installed;
    f.serve_chromedriver_build(c.looked_up, driver_bytes(c.looked_up));
    auto exe = ensure_chromedriver_binary(f.data.path(), f.client(), c.caller, f.env());
    ASSERT_TRUE(exe.ok()) << exe.error().full();
    EXPECT_EQ(marker(f), c.looked_up);
  }
}

TEST(DriverBinaries, MissingBuildFallsToLatestOfMajorThenStable) {
  {
    SCOPED_TRACE("LATEST_RELEASE of the major");
    DriverFixture f;
    f.chrome.version = kInstalled;
    f.serve_latest_release("156", "156.0.8078.150\r\n");
    f.serve_chromedriver_build("156.0.8078.150", driver_bytes("latest"));
    auto exe = ensure_chromedriver_binary(f.data.path(), f.client(), std::nullopt, f.env());
    ASSERT_TRUE(exe.ok()) << exe.error().full();
    EXPECT_EQ(test::read_all(*exe), driver_bytes("latest"));
    EXPECT_EQ(marker(f), "156.0.8078.150");
    EXPECT_EQ(f.request_lines(),
              (Lines{"HEAD " + DriverFixture::build_path(kInstalled), "GET /chrome-for-testing/LATEST_RELEASE_156",
                     "HEAD " + DriverFixture::build_path("156.0.8078.150"),
                     "GET " + DriverFixture::build_path("156.0.8078.150")}));
  }
  struct Case {
    const char* what;
    std::optional<std::string> installed;
    std::optional<std::string> latest_body;
    int latest_status;
  };
  const Case stable_cases[] = {
      {"no version at all", std::nullopt, std::nullopt, 0},
      {"LATEST_RELEASE answers 404", kInstalled, std::string("nope"), 404},
      {"LATEST_RELEASE names a version without a build", kInstalled, std::string("156.0.1.1"), 200},
      {"LATEST_RELEASE answers something that is not a version", kInstalled, std::string("../../x"), 200},
  };
  for (const auto& c : stable_cases) {
    SCOPED_TRACE(c.what);
    DriverFixture f;
    f.chrome.version = c.installed;
    if (c.latest_body) f.serve_latest_release("156", *c.latest_body, c.latest_status);
    f.serve_stable(kStable, kStablePath, driver_bytes("stable"));
    auto exe = ensure_chromedriver_binary(f.data.path(), f.client(), std::nullopt, f.env());
    ASSERT_TRUE(exe.ok()) << exe.error().full();
    EXPECT_EQ(test::read_all(*exe), driver_bytes("stable"));
    EXPECT_EQ(marker(f), kStable);
    const auto lines = f.request_lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "GET /chrome-for-testing/last-known-good-versions-with-downloads.json");
    EXPECT_EQ(lines.back(), "GET " + kStablePath);
    for (const auto& l : lines) EXPECT_EQ(l.find(".."), std::string::npos) << l;
  }
}

TEST(DriverBinaries, VersionTextGoesIntoAddressesOnlyAsDigitsAndDots) {
  DriverFixture f;
  f.chrome.version = "156.0/../../evil";
  f.serve_latest_release("156", "156.0.8078.150");
  f.serve_chromedriver_build("156.0.8078.150", driver_bytes("latest"));
  auto exe = ensure_chromedriver_binary(f.data.path(), f.client(), std::nullopt, f.env());
  ASSERT_TRUE(exe.ok()) << exe.error().full();
  for (const auto& l : f.request_lines()) EXPECT_EQ(l.find("evil"), std::string::npos) << l;

  EXPECT_FALSE(chromedriver_url_for_version(f.client(), "156.0.8078.149?x=1", f.env().hosts).ok());
  const std::pair<const char*, bool> texts[] = {
      {"156.0.8078.149", true}, {"156", true},     {"", false},     {"156.", false},  {".156", false},
      {"156..0", false},        {"156.0 ", false}, {"v156", false}, {"156/0", false},
  };
  for (const auto& [text, ok] : texts) EXPECT_EQ(is_version_text(text), ok) << text;
}

TEST(DriverBinaries, StableLookupErrors) {
  struct Case {
    const char* what;
    std::optional<std::string> body;  // none: nothing listens
    std::string display;
  };
  nlohmann::json other_only = {
      {"channels",
       {{"Stable",
         {{"version", kStable}, {"downloads", {{"chromedriver", {{{"platform", kOtherPlatform}, {"url", "u"}}}}}}}}}}};
  nlohmann::json no_version = {
      {"channels", {{"Stable", {{"downloads", {{"chromedriver", nlohmann::json::array()}}}}}}}};
  nlohmann::json asset_without_url = {
      {"channels",
       {{"Stable", {{"version", kStable}, {"downloads", {{"chromedriver", {{{"platform", kPlatform}}}}}}}}}}};
  nlohmann::json deep = other_only;
  deep["x"] = nlohmann::json::parse(std::string(32, '[') + std::string(32, ']'));
  const std::string refused = "ответ Chrome for Testing не похож на список версий драйвера";
  const Case cases[] = {
      {"not JSON", std::string("<html>rate limited</html>"), "разбор JSON CfT"},
      {"no version", no_version.dump(), "разбор JSON CfT"},
      {"nested past the bound", deep.dump(), refused + " (вложенность больше 32 уровней)"},
      {"larger than the bound", std::string(size_t{8} << 20, ' ') + other_only.dump(), refused + " (больше 8 МиБ)"},
      {"an asset without url", asset_without_url.dump(), "разбор JSON CfT"},
      {"no asset for this platform", other_only.dump(), "нет chromedriver для платформы " + kPlatform},
      {"nothing listens", std::nullopt, "Chrome for Testing JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DriverFixture f;
    auto env = f.env();
    if (c.body) {
      f.server.route_bytes("/chrome-for-testing/last-known-good-versions-with-downloads.json", *c.body);
    } else {
      env.hosts = DriverHosts::at_origin("https://127.0.0.1:" + std::to_string(test::free_port()), f.server.ca_file());
    }
    auto exe = ensure_chromedriver_binary(f.data.path(), f.client(), std::nullopt, env);
    ASSERT_FALSE(exe.ok());
    EXPECT_EQ(exe.error().display(), c.display);
    EXPECT_FALSE(std::filesystem::exists(f.drivers() / kChromedriver));
  }
}

TEST(DriverBinaries, DownloadAndUnpackFailuresNeverLeaveATrustedExecutable) {
  struct Case {
    const char* what;
    std::string asset_url;  // "{origin}" is replaced
    int status;
    std::string body;
    std::optional<size_t> truncate;
    std::string display;
    bool marker_kept;
    std::optional<uint64_t> declared_length = std::nullopt;
  };
  const std::string zip_without = test::make_zip({file_item("chromedriver-" + kPlatform + "/README", "no driver")});
  const Case cases[] = {
      {"plain http asset", "http://127.0.0.1:{port}/asset.zip", 200, zip_without, std::nullopt, "HTTP GET", true},
      {"asset on another host", "https://localhost:{port}/asset.zip", 200, zip_without, std::nullopt, "HTTP GET", true},
      {"server error", "{origin}/asset.zip", 500, "oops", std::nullopt, "скачивание: HTTP 500 Internal Server Error",
       true},
      {"body cut short", "{origin}/asset.zip", 200, std::string(4000, 'z'), 100, "тело ответа", true},
      {"an archive past the bound", "{origin}/asset.zip", 200, zip_without, std::nullopt,
       "скачиваемый архив драйвера больше 512 МБ: он испорчен или это не драйвер", true, kMaxDriverBytes + 1},
      {"not a zip", "{origin}/asset.zip", 200, "garbage", std::nullopt, "zip chromedriver", false},
      {"zip without the driver", "{origin}/asset.zip", 200, zip_without, std::nullopt,
       "в архиве не найден " + kChromedriver, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DriverFixture f;
    f.data.write("drivers/" + kChromedriver, driver_bytes("old"));
    f.data.write(std::string("drivers/") + kChromedriverMarker, "100.0.0.1");
    auto replace = [&](std::string s) {
      for (const auto& [key, value] : {std::pair<std::string, std::string>{"{origin}", f.server.origin()},
                                       {"{port}", std::to_string(f.server.port())}}) {
        for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), value);
      }
      return s;
    };
    nlohmann::json doc = {
        {"channels",
         {{"Stable",
           {{"version", kStable},
            {"downloads", {{"chromedriver", {{{"platform", kPlatform}, {"url", replace(c.asset_url)}}}}}}}}}}};
    f.server.route_text("/chrome-for-testing/last-known-good-versions-with-downloads.json", doc.dump());
    test::FixtureRoute asset;
    asset.status = c.status;
    asset.body_file = f.server.dir().write("asset-body", c.body);
    asset.truncate = c.truncate;
    asset.declared_length = c.declared_length;
    f.server.route("/asset.zip", asset);

    auto exe = ensure_chromedriver_binary(f.data.path(), f.client(), std::nullopt, f.env());
    ASSERT_FALSE(exe.ok());
    EXPECT_EQ(exe.error().display(), c.display) << exe.error().full();
    EXPECT_EQ(test::read_all(f.drivers() / kChromedriver), driver_bytes("old"));
    EXPECT_EQ(std::filesystem::exists(f.drivers() / kChromedriverMarker), c.marker_kept);
    // Addresses off the expected https origins are refused before anything is sent.
    bool asked = false;
    for (const auto& r : f.server.requests()) asked = asked || r.path == "/asset.zip";
    EXPECT_EQ(asked, c.asset_url.rfind("{origin}", 0) == 0);
  }
}

TEST(DriverBinaries, DownloadWithoutALengthStopsAtTheBound) {
  constexpr uint64_t kBound = uint64_t{1} << 20;
  struct Case {
    const char* what;
    size_t bytes;
    bool taken;
  };
  const Case cases[] = {
      {"as large as the bound", kBound, true},
      {"past the bound", 3 * kBound, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DriverFixture f;
    test::FixtureRoute chunked;
    chunked.body_file = f.server.dir().write("asset-body", std::string(c.bytes, 'a'));
    chunked.chunked = true;
    f.server.route("/asset.zip", chunked);
    auto got = download_bytes(f.client(), f.server.origin() + "/asset.zip", {f.server.origin()}, kBound);
    ASSERT_EQ(got.ok(), c.taken);
    if (c.taken) {
      EXPECT_EQ(got->size(), c.bytes);
    } else {
      EXPECT_EQ(got.error().display(), "скачиваемый архив драйвера больше 1 МБ: он испорчен или это не драйвер");
    }
  }
}

TEST(DriverBinaries, ReuseRule) {
  test::TempDir dir;
  struct Case {
    const char* what;
    size_t size;
    std::optional<std::string> marker;
    bool reused;
  };
  const Case cases[] = {
      {"99999 bytes is damaged", 99999, kInstalled, false},
      {"100000 bytes is whole", 100000, kInstalled, true},
      {"marker trimmed", 100000, kInstalled + "\r\n \t", true},
      {"marker with a different character", 100000, kInstalled + ".", false},
      {"marker of another version", 100000, std::string("155.0.1.1"), false},
      {"no marker", 100000, std::nullopt, false},
      {"marker not text", 100000, std::string("\xff\xfe"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto exe = dir.write("chromedriver", std::string(c.size, 'e'));
    const auto m = dir / "marker";
    std::filesystem::remove(m);
    if (c.marker) dir.write("marker", *c.marker);
    EXPECT_EQ(executable_reusable(exe, m, kInstalled), c.reused);
  }
  EXPECT_FALSE(executable_reusable(dir / "missing", dir / "marker", kInstalled));

  // End to end: the damaged file is downloaded again even with a matching marker.
  DriverFixture f;
  f.chrome.version = kInstalled;
  f.serve_chromedriver_build(kInstalled, driver_bytes("fresh"));
  f.data.write("drivers/" + kChromedriver, std::string(99999, 'd'));
  f.data.write(std::string("drivers/") + kChromedriverMarker, kInstalled);
  auto exe = ensure_chromedriver_binary(f.data.path(), f.client(), std::nullopt, f.env());
  ASSERT_TRUE(exe.ok());
  EXPECT_EQ(test::read_all(*exe), driver_bytes("fresh"));
}

TEST(DriverBinaries, GeckodriverAssetChoiceAndReuse) {
  DriverFixture f;
  const std::string tag = "v0.36.0";
  const std::string bytes = driver_bytes("gecko");
  const std::string archive = gecko_archive(bytes);
  f.server.route_bytes("/dl/good", archive);
  const std::string good = "geckodriver-v0.36.0-" + kPlatform + kGeckoArchive;
  nlohmann::json doc = {
      {"tag_name", tag},
      {"assets",
       {
           {{"name", good + ".asc"}, {"browser_download_url", f.server.origin() + "/dl/sig"}},
           {{"name", "geckodriver-v0.36.0-" + kOtherPlatform + ".tar.gz"},
            {"browser_download_url", f.server.origin() + "/dl/other"}},
           {{"name", "geckodriver-v0.36.0-linux32.tar.gz"}, {"browser_download_url", f.server.origin() + "/dl/32"}},
           {{"name", "geckodriver-v0.36.0-linux-aarch64.tar.gz"},
            {"browser_download_url", f.server.origin() + "/dl/arm"}},
           {{"name", good}, {"browser_download_url", 42}},
           {{"name", good},
            {"browser_download_url", f.server.origin() + "/dl/good"},
            {"digest", "sha256:" + core::sha256_hex(archive)}},
       }},
  };
  f.server.route_text("/repos/mozilla/geckodriver/releases/latest", doc.dump());
  auto exe = ensure_geckodriver_binary(f.data.path(), f.client(), f.env().hosts);
  ASSERT_TRUE(exe.ok()) << exe.error().full();
  EXPECT_EQ(*exe, f.drivers() / kGeckodriver);
  EXPECT_EQ(test::read_all(*exe), bytes);
  EXPECT_EQ(test::read_all(f.drivers() / kGeckodriverMarker), tag);
  EXPECT_EQ(f.request_lines(), (Lines{"GET /repos/mozilla/geckodriver/releases/latest", "GET /dl/good"}));

  f.server.clear_requests();
  ASSERT_TRUE(ensure_geckodriver_binary(f.data.path(), f.client(), f.env().hosts).ok());
  EXPECT_EQ(f.request_lines(), (Lines{"GET /repos/mozilla/geckodriver/releases/latest"}));
}

TEST(DriverBinaries, GeckodriverZipBodyAndErrors) {
  {
    SCOPED_TRACE("a body starting with PK is a ZIP whatever its name");
    DriverFixture f;
    f.server.route_bytes("/dl/a.tar.gz",
                         test::make_zip({file_item("geckodriver-dir/" + kGeckodriver, driver_bytes("z"))}));
    nlohmann::json doc = {{"tag_name", "v1"},
                          {"assets",
                           {{{"name", "geckodriver-v1-" + kPlatform + ".tar.gz"},
                             {"browser_download_url", f.server.origin() + "/dl/a.tar.gz"}}}}};
    f.server.route_text("/repos/mozilla/geckodriver/releases/latest", doc.dump());
    auto exe = ensure_geckodriver_binary(f.data.path(), f.client(), f.env().hosts);
    ASSERT_TRUE(exe.ok()) << exe.error().full();
    EXPECT_EQ(test::read_all(*exe), driver_bytes("z"));
  }
  struct Case {
    const char* what;
    std::optional<std::string> body;  // none: nothing listens
    int status;
    const char* display;
  };
  const std::string asset_url = "/dl/g.tar.gz";
  auto release = [](nlohmann::json assets) { return nlohmann::json{{"tag_name", "v2"}, {"assets", assets}}.dump(); };
  const std::string refused = "ответ GitHub не похож на описание выпуска geckodriver";
  const std::string deep_release =
      R"({"tag_name":"v2","assets":[],"x":)" + std::string(32, '[') + std::string(32, ']') + "}";
  const std::string deep_display = refused + " (вложенность больше 32 уровней)";
  const std::string big_release = std::string(size_t{8} << 20, ' ') + R"({"tag_name":"v2","assets":[]})";
  const std::string big_display = refused + " (больше 8 МиБ)";
  const Case cases[] = {
      {"not JSON", std::string("<html>"), 200, "JSON geckodriver"},
      {"nested past the bound", deep_release, 200, deep_display.c_str()},
      {"larger than the bound", big_release, 200, big_display.c_str()},
      {"rate limit answer", std::string(R"({"message":"API rate limit exceeded"})"), 403, "tag_name"},
      {"tag not text", std::string(R"({"tag_name":5,"assets":[]})"), 200, "tag_name"},
      {"assets missing", std::string(R"({"tag_name":"v2"})"), 200, "assets"},
      {"assets empty", std::string(R"({"tag_name":"v2","assets":[]})"), 200, "нет пакета geckodriver для этой ОС"},
      {"only other platforms",
       release({{{"name", "geckodriver-v2-" + kOtherPlatform + ".zip"}, {"browser_download_url", "x"}},
                {{"name", "geckodriver-v2-macos.tar.gz"}, {"browser_download_url", "x"}}}),
       200, "нет пакета geckodriver для этой ОС"},
      {"digest differs", std::string("DIGEST"), 200, "контрольная сумма geckodriver не совпадает"},
      {"nothing listens", std::nullopt, 200, "GitHub geckodriver"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DriverFixture f;
    auto env = f.env();
    if (!c.body) {
      env.hosts = DriverHosts::at_origin("https://127.0.0.1:" + std::to_string(test::free_port()), f.server.ca_file());
    } else if (*c.body == "DIGEST") {
      f.server.route_bytes(asset_url, gecko_archive(driver_bytes("g")));
      nlohmann::json doc = {{"tag_name", "v2"},
                            {"assets",
                             {{{"name", "geckodriver-v2-" + kPlatform + kGeckoArchive},
                               {"browser_download_url", f.server.origin() + asset_url},
                               {"digest", "sha256:" + std::string(64, '0')}}}}};
      f.server.route_text("/repos/mozilla/geckodriver/releases/latest", doc.dump());
    } else {
      f.server.route_bytes("/repos/mozilla/geckodriver/releases/latest", *c.body, c.status);
    }
    auto exe = ensure_geckodriver_binary(f.data.path(), f.client(), env.hosts);
    ASSERT_FALSE(exe.ok());
    EXPECT_EQ(exe.error().display(), c.display);
    EXPECT_FALSE(std::filesystem::exists(f.drivers() / kGeckodriver));
    EXPECT_FALSE(std::filesystem::exists(f.drivers() / kGeckodriverMarker));
  }
}

TEST(DriverBinaries, GeckodriverAssetNames) {
  struct Case {
    const char* name;
    bool windows;
    bool linux;
  };
  const Case cases[] = {
      {"geckodriver-v0.36.0-win64.zip", true, false},
      {"geckodriver-v0.36.0-win64.zip.asc", false, false},
      {"geckodriver-v0.36.0-win32.zip", false, false},
      {"geckodriver-v0.36.0-windows.zip", true, false},
      {"geckodriver-v0.36.0-windows-aarch64.zip", false, false},
      {"geckodriver-v0.36.0-win-aarch64.zip", false, false},
      {"geckodriver-v0.36.0-win64.tar.gz", true, false},
      {"geckodriver-v0.36.0-win64.exe", false, false},
      {"geckodriver-v0.36.0-linux64.tar.gz", false, true},
      {"geckodriver-v0.36.0-linux64.tar.gz.asc", false, false},
      {"geckodriver-v0.36.0-linux-aarch64.tar.gz", false, false},
      {"geckodriver-v0.36.0-linux32.tar.gz", false, false},
      {"geckodriver-v0.36.0-macos.tar.gz", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(geckodriver_asset_matches(c.name, DriverPlatform::windows64()), c.windows) << c.name;
    EXPECT_EQ(geckodriver_asset_matches(c.name, DriverPlatform::linux64()), c.linux) << c.name;
  }
}

}  // namespace
}  // namespace ostrel::gui::driver_manager
