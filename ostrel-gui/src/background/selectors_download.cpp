/*
 * Downloads the selectors document and writes it over the data folder's selectors.json, but only
 * after every check passes. download_once returns at the first failed step through kept, carrying
 * the error text, so writing is always its last step. download_selectors catches std::exception,
 * so a throw from any step also becomes a kept outcome.
 */
#include "background/selectors_download.h"

#include <fmt/format.h>

#include "app_files/site_pages.h"
#include "automation/selectors.h"
#include "core/file_io.h"
#include "core/json_depth.h"
#include "core/text_charset.h"
#include "net/http_client.h"

namespace ostrel::gui::background {
namespace {

// Every outcome built here has replaced set to false, with the reason as its text.
SelectorsDownloadOutcome kept(std::string reason) { return {false, std::move(reason)}; }

SelectorsDownloadOutcome download_once(std::string_view server_url, const std::filesystem::path& data_dir,
                                       const BackgroundHttp& http) {
  net::HttpClientOptions options;
  options.timeout = http.timeout;
  options.ca_file = http.ca_file;
  auto client = net::HttpClient::create(options);
  if (!client) return kept(client.error().full());

  net::HttpRequestOptions request;
  // The client is told the body limit, and an oversized answer is reported through body_too_large,
  // checked below.
  request.max_body_bytes = kSelectorsMaxBytes;
  auto response = client->get(app_files::selectors_file_url(server_url), request);
  if (!response) return kept(response.error().full());
  // A non-2xx status keeps the old file, with the status text as the reason.
  if (!response->is_success()) return kept(net::http_status_text(response->status));
  if (response->body_too_large) return kept("selectors.json: " + core::json_too_large_text(kSelectorsMaxBytes));
  if (response->body_error) return kept(*response->body_error);

  // The body is decoded from the charset named in Content-Type into UTF-8. The text that is
  // validated and written is therefore UTF-8, not the raw bytes.
  auto text = core::decode_to_utf8(response->body, core::charset_of_content_type(response->content_type));
  if (!text) return kept(text.error().full());
  // The decoded value is discarded; decoding only proves the text is accepted before it may
  // replace the file.
  if (auto decoded = automation::decode_selectors(*text); !decoded) return kept(decoded.error().full());

  // The write is the last step, so any earlier failure leaves the existing file untouched.
  auto written = core::write_file_atomic(automation::selectors_file_path(data_dir), *text);
  if (!written) return kept(written.error().full());
  return {true, {}};
}

}  // namespace

SelectorsDownloadOutcome download_selectors(std::string_view server_url, const std::filesystem::path& data_dir,
                                            const BackgroundHttp& http) {
  try {
    return download_once(server_url, data_dir, http);
  } catch (const std::exception& e) {
    return kept(e.what());
  }
}

}  // namespace ostrel::gui::background
