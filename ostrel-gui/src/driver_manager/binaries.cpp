/*
 * Finds or fetches chromedriver and geckodriver executables in the drivers folder, reusing the one
 * on disk when its marker file holds the wanted Chrome version or release tag. Each ensure
 * function holds the provisioning mutex, settles the target over the network, checks the
 * executable and marker, and only then downloads. It removes the marker before unpacking and
 * rewrites it afterwards, so the marker only names a target whose unpack finished. Lookup answers
 * are checked against size and depth bounds before any JSON parse, and downloads must be https on
 * the allowed origins.
 */
#include "driver_manager/binaries.h"

#include <fmt/format.h>

#include <mutex>
#include <nlohmann/json.hpp>

#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/json_depth.h"
#include "core/sha256.h"
#include "core/unicode_text.h"
#include "core/utf8.h"
#include "driver_manager/archive.h"
#include "driver_manager/platform.h"
#include "driver_manager/provisioning_lock.h"

namespace ostrel::gui::driver_manager {
namespace {

using core::Error;
using core::make_error;
using core::Result;
using json = nlohmann::json;
using namespace std::chrono_literals;

// A lookup gets a minute, the probe of one exact build half that, and an archive download five
// minutes.
constexpr auto kLookupTimeout = 60s;
constexpr auto kExactBuildTimeout = 30s;
constexpr auto kDownloadTimeout = 300s;

constexpr const char* kNoGeckodriverAsset = "нет пакета geckodriver для этой ОС";

// The lookups' answers: Chrome for Testing's some 20 KB nested 6 levels, GitHub's release some
// 50 KB nested 4, LATEST_RELEASE one line. Far past that an answer is not what was asked for.
constexpr core::JsonBounds kLookupBounds{size_t{8} << 20, 32};

// Every GET carries the driver user agent and may only reach the given origins. The body bound
// defaults to the lookup bound of 8 << 20 bytes (8 MiB), and download_bytes passes the archive
// bound instead.
net::HttpRequestOptions get_options(std::chrono::milliseconds timeout, std::vector<std::string> origins,
                                    std::uint64_t max_body_bytes = kLookupBounds.max_bytes) {
  net::HttpRequestOptions o;
  o.timeout = timeout;
  o.headers = {{"User-Agent", kDriverUserAgent}};
  o.allowed_origins = std::move(origins);
  o.max_body_bytes = static_cast<size_t>(max_body_bytes);
  return o;
}

// A lookup's answer past kLookupBounds is refused before it is parsed; `refused` says what the
// answer should have been.
core::Status check_lookup_bounds(const net::HttpResponse& response, std::string_view refused) {
  // A body the client already cut off at the bound gets the same size text as one that
  // check_json_bounds refuses, so both failures read alike.
  auto bounded = response.body_too_large ? core::Status(make_error(core::json_too_large_text(kLookupBounds.max_bytes)))
                                         : core::check_json_bounds(response.body, kLookupBounds);
  if (bounded.ok()) return bounded;
  return make_error(fmt::format("{} ({})", refused, bounded.error().display()));
}

bool is_https(std::string_view url) { return net::url_origin(url).rfind("https://", 0) == 0; }

// The Stable channel of the Chrome for Testing answer, as far as it is used.
struct CftStable {
  std::string version;
  std::vector<std::pair<std::string, std::string>> chromedriver;  // platform, url
};

// Every field read here is required; anything else in the answer is ignored.
Result<CftStable> parse_cft_stable(const std::string& body) {
  json root;
  try {
    root = json::parse(body);
  } catch (const std::exception& e) {
    return make_error(e.what());
  }
  // Finds one required field and checks its JSON type. A non-object parent, a missing key or a
  // wrong type each becomes an error naming the key. The pointer points into `root`, so it is only
  // used within this function.
  auto member = [](const json& parent, const char* key, json::value_t type,
                   const char* type_name) -> Result<const json*> {
    if (!parent.is_object()) return make_error("expected an object");
    const auto it = parent.find(key);
    if (it == parent.end()) return make_error(fmt::format("missing field `{}`", key));
    if (it->type() != type) return make_error(fmt::format("field `{}` is not {}", key, type_name));
    return &*it;
  };
  OSTREL_TRY(const json* channels, member(root, "channels", json::value_t::object, "an object"));
  OSTREL_TRY(const json* stable, member(*channels, "Stable", json::value_t::object, "an object"));
  OSTREL_TRY(const json* version, member(*stable, "version", json::value_t::string, "text"));
  OSTREL_TRY(const json* downloads, member(*stable, "downloads", json::value_t::object, "an object"));
  OSTREL_TRY(const json* assets, member(*downloads, "chromedriver", json::value_t::array, "a list"));
  CftStable out;
  out.version = version->get<std::string>();
  // One asset without a string `platform` or `url` fails the whole parse, not only that asset.
  for (const auto& asset : *assets) {
    OSTREL_TRY(const json* platform, member(asset, "platform", json::value_t::string, "text"));
    OSTREL_TRY(const json* url, member(asset, "url", json::value_t::string, "text"));
    out.chromedriver.emplace_back(platform->get<std::string>(), url->get<std::string>());
  }
  return out;
}

// The newest version of a major release, from LATEST_RELEASE_{major}.
Result<std::string> latest_release_of_major(const net::HttpClient& client, std::string_view version,
                                            const DriverHosts& hosts) {
  // The major is the text before the first dot: '126.0.6478.55' gives '126'. An empty or non-digit
  // major is refused, so only digits reach the address.
  const std::string_view major = version.substr(0, version.find('.'));
  if (major.empty() || major.find_first_not_of("0123456789") != std::string_view::npos) {
    return make_error(fmt::format("недопустимая версия {}", version));
  }
  const std::string url = fmt::format("{}/chrome-for-testing/LATEST_RELEASE_{}", hosts.cft_json, major);
  auto response = client.get(url, get_options(kExactBuildTimeout, {hosts.cft_json}));
  if (!response.ok()) return std::move(response).error().context("LATEST_RELEASE для мажора");
  if (!response->is_success()) {
    return make_error(net::http_status_text(response->status)).context("LATEST_RELEASE HTTP");
  }
  if (response->body_error) return make_error(*response->body_error).context("LATEST_RELEASE текст");
  // Trimmed, so a trailing newline in the one-line answer does not reach the marker.
  return core::trim_unicode(response->text());
}

// `target` is what the marker records and executable_reusable compares. It can be a newer build of
// the same major than the version asked for.
struct ChosenBuild {
  std::string url;
  std::string target;
};

// An empty version means none is known.
Result<ChosenBuild> choose_chromedriver_build(const net::HttpClient& client, const std::string& version,
                                              const DriverHosts& hosts) {
  // Fallbacks in order: the exact build, then the newest build of its major, then Stable. Errors
  // from the first two are dropped, and only a Stable failure is returned. Example: 126.0.6478.55
  // without a build falls to LATEST_RELEASE_126.
  if (!version.empty()) {
    if (auto exact = chromedriver_url_for_version(client, version, hosts); exact.ok()) {
      return ChosenBuild{*exact, version};
    }
    if (auto latest = latest_release_of_major(client, version, hosts); latest.ok()) {
      if (auto build = chromedriver_url_for_version(client, *latest, hosts); build.ok()) {
        return ChosenBuild{*build, *latest};
      }
    }
  }
  OSTREL_TRY(CftBuild stable, chromedriver_url_stable(client, hosts));
  return ChosenBuild{std::move(stable.url), std::move(stable.version)};
}

void remove_quietly(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::remove(p, ec);
}

// Whether the downloaded bytes match the asset's listed "sha256:" digest, when it lists one.
core::Status check_listed_digest(const json& asset, std::string_view bytes) {
  // A missing or non-string `digest`, or one without the 'sha256:' prefix after lowercasing, skips
  // the check and succeeds.
  const auto it = asset.find("digest");
  if (it == asset.end() || !it->is_string()) return {};
  std::string digest = core::to_lower_unicode(it->get<std::string>());
  static constexpr std::string_view kPrefix = "sha256:";
  if (digest.rfind(kPrefix, 0) != 0) return {};
  digest.erase(0, kPrefix.size());
  if (digest != core::sha256_hex(bytes)) return make_error("контрольная сумма geckodriver не совпадает");
  return {};
}

}  // namespace

std::filesystem::path drivers_dir(const std::filesystem::path& data_dir) { return data_dir / "drivers"; }

// Traced: '126.0' passes, while '', '.126', '126.', '1..2' and '126a' fail.
bool is_version_text(std::string_view text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  if (text.find("..") != std::string_view::npos) return false;
  return text.find_first_not_of("0123456789.") == std::string_view::npos;
}

bool executable_reusable(const std::filesystem::path& exe, const std::filesystem::path& marker,
                         std::string_view target) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(exe, ec)) return false;
  const auto size = std::filesystem::file_size(exe, ec);
  // A stat error or a size under kMinDriverSize (100000 bytes) means download again. The marker is
  // only read after these cheaper checks.
  if (ec || size < kMinDriverSize) return false;
  auto text = core::read_file_bytes(marker);
  if (!text.ok() || !core::is_valid_utf8(*text)) return false;
  return core::trim_unicode(*text) == target;
}

Result<std::string> chromedriver_url_for_version(const net::HttpClient& client, std::string_view version,
                                                 const DriverHosts& hosts) {
  // The version goes into the address: only digits and dots.
  if (!is_version_text(version)) return make_error(fmt::format("недопустимая версия {}", version));
  // The platform name goes in twice, for example
  // '.../126.0.6478.55/linux64/chromedriver-linux64.zip'.
  const char* platform = DriverPlatform::current().cft_platform;
  const std::string url = fmt::format("{}/chrome-for-testing-public/{}/{}/chromedriver-{}.zip", hosts.cft_storage,
                                      version, platform, platform);
  net::HttpRequestOptions options;
  options.timeout = kExactBuildTimeout;
  options.allowed_origins = {hosts.cft_storage};
  // A HEAD only asks whether the archive exists. Any non-success status, such as 404, means there
  // is no such build.
  auto response = client.head(url, options);
  if (!response.ok()) return std::move(response).error().context("HEAD chromedriver");
  if (!response->is_success()) {
    return make_error(fmt::format("нет сборки chromedriver для версии Chrome {} (HTTP {})", version,
                                  net::http_status_text(response->status)));
  }
  return url;
}

Result<CftBuild> chromedriver_url_stable(const net::HttpClient& client, const DriverHosts& hosts) {
  const std::string url = hosts.cft_json + "/chrome-for-testing/last-known-good-versions-with-downloads.json";
  auto response = client.get(url, get_options(kLookupTimeout, {hosts.cft_json}));
  if (!response.ok()) return std::move(response).error().context("Chrome for Testing JSON");
  OSTREL_TRY_STATUS(check_lookup_bounds(*response, "ответ Chrome for Testing не похож на список версий драйвера"));
  if (response->body_error) return make_error(*response->body_error).context("Chrome for Testing JSON");
  auto parsed = parse_cft_stable(response->body);
  if (!parsed.ok()) return std::move(parsed).error().context("разбор JSON CfT");
  const char* platform = DriverPlatform::current().cft_platform;
  // The first entry whose platform equals this platform's name wins. The version is the channel's,
  // not the entry's.
  for (const auto& [asset_platform, url] : parsed->chromedriver) {
    if (asset_platform == platform) return CftBuild{url, parsed->version};
  }
  return make_error(fmt::format("нет chromedriver для платформы {}", platform));
}

Result<std::string> download_bytes(const net::HttpClient& client, std::string_view url,
                                   const std::vector<std::string>& allowed_origins, std::uint64_t max_bytes) {
  // The scheme is checked before any request is made. The allowed origins then limit the address
  // and its redirects.
  if (!is_https(url)) return make_error("not an https address").context("HTTP GET");
  auto response = client.get(url, get_options(kDownloadTimeout, allowed_origins, max_bytes));
  if (!response.ok()) return std::move(response).error().context("HTTP GET");
  if (!response->is_success()) {
    return make_error(fmt::format("скачивание: HTTP {}", net::http_status_text(response->status)));
  }
  // The message gives whole MiB: max_bytes >> 20, so 512 << 20 shows as 512.
  if (response->body_too_large) {
    return make_error(
        fmt::format("скачиваемый архив драйвера больше {} МБ: он испорчен или это не драйвер", max_bytes >> 20));
  }
  if (response->body_error) return make_error(*response->body_error).context("тело ответа");
  return std::move(response->body);
}

Result<std::filesystem::path> ensure_chromedriver_binary(const std::filesystem::path& data_dir,
                                                         const net::HttpClient& client,
                                                         const std::optional<std::string>& chrome_version,
                                                         const DriverDependencies& env) {
  // The mutex is recursive because ensure_and_spawn and restart_chromedriver_with_update reach
  // this function while already holding it.
  std::lock_guard<std::recursive_mutex> lock(provisioning_mutex());
  const auto dir = drivers_dir(data_dir);
  (void)core::make_directories(dir);
  const auto exe = dir / DriverPlatform::current().chromedriver_exe;
  const auto marker = dir / kChromedriverMarker;

  // The installed Chrome's version wins over `chrome_version`. If both are absent the version
  // stays empty, so the Stable build is chosen.
  std::string version = env.chrome_source().installed_version().value_or(std::string());
  if (version.empty()) version = chrome_version.value_or(std::string());

  // The target is settled over the network even when an executable exists, because reuse is judged
  // against it.
  OSTREL_TRY(ChosenBuild build, choose_chromedriver_build(client, version, env.hosts));
  if (executable_reusable(exe, marker, build.target)) return exe;

  OSTREL_TRY(std::string archive, download_bytes(client, build.url, {env.hosts.cft_storage}));
  // No marker while the executable changes: an interrupted unpack is never trusted later.
  remove_quietly(marker);
  OSTREL_TRY_STATUS(extract_driver_zip(archive, exe));
  (void)core::write_file_atomic(marker, build.target);
  // This is also reached when the marker write failed. The next call then finds no matching marker
  // and downloads again.
  return exe;
}

Result<std::filesystem::path> ensure_geckodriver_binary(const std::filesystem::path& data_dir,
                                                        const net::HttpClient& client, const DriverHosts& hosts) {
  std::lock_guard<std::recursive_mutex> lock(provisioning_mutex());
  const auto dir = drivers_dir(data_dir);
  (void)core::make_directories(dir);
  const auto exe = dir / DriverPlatform::current().geckodriver_exe;
  const auto marker = dir / kGeckodriverMarker;

  const std::string url = hosts.github_api + "/repos/mozilla/geckodriver/releases/latest";
  auto response = client.get(url, get_options(kLookupTimeout, {hosts.github_api}));
  if (!response.ok()) return std::move(response).error().context("GitHub geckodriver");
  OSTREL_TRY_STATUS(check_lookup_bounds(*response, "ответ GitHub не похож на описание выпуска geckodriver"));
  if (response->body_error) return make_error(*response->body_error).context("GitHub geckodriver");
  json release;
  try {
    release = json::parse(response->body);
  } catch (const std::exception& e) {
    return make_error(e.what()).context("JSON geckodriver");
  }

  // For a non-object `tag` is end(), so the next line refuses a non-object, a missing tag_name and
  // a non-string tag_name alike.
  const auto tag = release.is_object() ? release.find("tag_name") : release.end();
  if (!release.is_object() || tag == release.end() || !tag->is_string()) return make_error("tag_name");
  const auto assets = release.find("assets");
  if (assets == release.end() || !assets->is_array()) return make_error("assets");
  if (assets->empty()) return make_error(kNoGeckodriverAsset);

  const json* chosen = nullptr;
  // The first object asset with a matching name and a string download URL is chosen, and later
  // matches are ignored.
  for (const auto& asset : *assets) {
    if (!asset.is_object()) continue;
    const auto name = asset.find("name");
    if (name == asset.end() || !name->is_string() || !geckodriver_asset_matches(name->get<std::string>())) continue;
    const auto link = asset.find("browser_download_url");
    if (link == asset.end() || !link->is_string()) continue;
    chosen = &asset;
    break;
  }
  if (!chosen) return make_error(kNoGeckodriverAsset);

  const std::string target = tag->get<std::string>();
  // Reuse is only judged once the release has an asset for this platform, so a release without one
  // fails even if a driver is on disk.
  if (executable_reusable(exe, marker, target)) return exe;

  OSTREL_TRY(std::string archive, download_bytes(client, chosen->at("browser_download_url").get<std::string>(),
                                                 hosts.geckodriver_downloads));
  // The digest is checked before the marker is removed, so a mismatching download leaves the
  // existing executable and marker as they were.
  OSTREL_TRY_STATUS(check_listed_digest(*chosen, archive));
  remove_quietly(marker);
  // An archive that starts with 'PK' is unpacked as ZIP. Anything else is unpacked as
  // gzip-compressed tar.
  if (archive.size() >= 2 && archive[0] == 'P' && archive[1] == 'K') {
    OSTREL_TRY_STATUS(extract_driver_zip(archive, exe));
  } else {
    OSTREL_TRY_STATUS(extract_driver_tar_gz(archive, exe));
  }
  (void)core::write_file_atomic(marker, target);
  return exe;
}

}  // namespace ostrel::gui::driver_manager
