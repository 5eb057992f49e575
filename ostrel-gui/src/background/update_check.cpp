/*
 * Decides whether a version document offers a newer program. check_blocking fetches the document
 * with a bounded request. read_version_document then bounds-checks and parses the JSON and keeps
 * the offer only when is_newer_than finds the version newer and is_acceptable_link accepts the
 * link. It also shortens the version for display. Each failure along the way yields nullopt.
 */
#include "background/update_check.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_files/site_pages.h"
#include "core/utf8.h"
#include "core/version.h"
#include "net/http_client.h"

namespace ostrel::gui::background::update {
namespace {

// Splits at '.', '-' or '+' and keeps each piece made only of ASCII digits that fits in 64 bits.
// For example, "1.2-rc1+5" gives [1, 2, 5], because "rc1" is dropped.
std::vector<uint64_t> numeric_pieces(std::string_view version) {
  std::vector<uint64_t> out;
  size_t start = 0;
  // The "<=" lets a text ending in a separator make one more, empty piece, which is dropped. An
  // empty version runs the loop once, with an empty piece.
  while (start <= version.size()) {
    size_t end = version.find_first_of(".-+", start);
    if (end == std::string_view::npos) end = version.size();
    const std::string_view piece = version.substr(start, end - start);
    uint64_t n = 0;
    const bool digits_only = !piece.empty() && piece.find_first_not_of("0123456789") == std::string_view::npos;
    if (digits_only) {
      const auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), n);
      // A digit piece too large for uint64_t fails from_chars and is dropped, which moves the
      // later pieces one position left.
      if (ec == std::errc() && ptr == piece.data() + piece.size()) out.push_back(n);
    }
    start = end + 1;
  }
  return out;
}

bool is_acceptable_link(std::string_view url) {
  // The link needs a non-empty origin from url_origin. After that, any space, control byte or DEL
  // rejects it.
  if (net::url_origin(url).empty()) return false;
  for (const unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

// Counts code points through decode_next, not bytes. It keeps at most kShownVersionMax of them and
// adds "…" only when another one follows, so a 32-character version is shown whole.
std::string shown_version(std::string_view version) {
  std::string out;
  size_t chars = 0;
  size_t pos = 0;
  while (pos < version.size()) {
    const size_t before = pos;
    const auto cp = core::decode_next(version, pos);
    (void)cp;
    if (chars == kShownVersionMax) {
      out += "…";
      break;
    }
    out.append(version.substr(before, pos - before));
    ++chars;
  }
  return out;
}

}  // namespace

bool is_newer_than(std::string_view version, std::string_view own) {
  const auto a = numeric_pieces(version);
  const auto b = numeric_pieces(own);
  const size_t n = std::max(a.size(), b.size());
  // Example: "1.10" against "1.9" gives 10 > 9 in the second position, so it is newer. "1.2" and
  // "1.2.0" compare equal, because a missing position counts as 0.
  for (size_t i = 0; i < n; ++i) {
    const uint64_t x = i < a.size() ? a[i] : 0;
    const uint64_t y = i < b.size() ? b[i] : 0;
    if (x != y) return x > y;
  }
  // Equal versions are not newer.
  return false;
}

bool is_newer(std::string_view version) { return is_newer_than(version, core::kAppVersion); }

std::optional<core::UpdateInfo> read_version_document(std::string_view json_text) {
  if (!core::check_json_bounds(json_text, kVersionDocumentBounds).ok()) return std::nullopt;
  // Parses with exceptions off; invalid JSON gives a discarded value instead of a throw.
  const auto doc = nlohmann::json::parse(json_text.begin(), json_text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  const auto version = doc.find("version");
  const auto url = doc.find("url");
  if (version == doc.end() || url == doc.end() || !version->is_string() || !url->is_string()) return std::nullopt;
  // The version is made valid UTF-8 before it is compared and shown. The link keeps its bytes,
  // which is_acceptable_link checks.
  const std::string v = core::to_utf8_lossy(version->get<std::string>());
  const std::string link = url->get<std::string>();
  if (!is_newer(v) || !is_acceptable_link(link)) return std::nullopt;
  return core::UpdateInfo{shown_version(v), link};
}

namespace {

std::optional<core::UpdateInfo> check_once(std::string_view server_url, const BackgroundHttp& http) {
  net::HttpClientOptions options;
  options.timeout = http.timeout;
  options.user_agent = kUserAgent;
  options.ca_file = http.ca_file;
  auto client = net::HttpClient::create(options);
  if (!client) return std::nullopt;
  net::HttpRequestOptions request;
  request.max_body_bytes = kVersionDocumentMaxBytes;
  auto response = client->get(app_files::version_document_url(server_url), request);
  // A failed request, a non-2xx status or a body error each give nothing, without any reason kept.
  if (!response || !response->is_success() || response->body_error) return std::nullopt;
  return read_version_document(response->body);
}

}  // namespace

std::optional<core::UpdateInfo> check_blocking(std::string_view server_url, const BackgroundHttp& http) {
  try {
    return check_once(server_url, http);
  } catch (const std::exception&) {
    return std::nullopt;  // the check is silent whatever fails
  }
}

}  // namespace ostrel::gui::background::update
