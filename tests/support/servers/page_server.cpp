/*
 * Starts page_server.py as a child process and talks to it over HTTP, taking the port from its
 * first output line. Events, proxy records and settings are read and changed through its /__
 * endpoints. The wait functions poll those reads until enough entries arrive or time runs out.
 */
#include "support/servers/page_server.h"

#include <stdexcept>
#include <thread>

#include "core/fs_path.h"
#include "support/files/build_paths.h"
#include "support/processes/child_process.h"
#include "support/servers/http_fetch.h"

namespace ostrel::test {
namespace {

std::vector<gui::automation::Json> fetch_list(const std::string& url) {
  const HttpReply r = http_fetch("GET", url);
  // Any status other than 200 throws; error is empty when the server answered with some other
  // status.
  if (r.status != 200) throw std::runtime_error("page server: GET " + url + " failed: " + r.error);
  const gui::automation::Json list = gui::automation::Json::parse(r.body);
  // The body is a JSON array; its elements are copied out in order.
  return std::vector<gui::automation::Json>(list.begin(), list.end());
}

}  // namespace

std::filesystem::path test_sites_dir() {
  return std::filesystem::path(::ostrel::test::build_paths::source_dir()) / "tests" / "sites";
}

std::filesystem::path test_site_dir(std::string_view site) { return test_sites_dir() / std::string(site); }

PageServer::PageServer(const std::filesystem::path& root) {
  process_ = std::make_unique<ChildProcess>(std::vector<std::string>{
      "/usr/bin/python3", "-u",
      std::string(::ostrel::test::build_paths::source_dir()) + "/tests/support/servers/page_server.py",
      core::path_to_utf8(root)});
  try {
    // Waits up to 10 s for the port line.
    port_ = static_cast<std::uint16_t>(std::stoi(process_->read_line(std::chrono::milliseconds(10'000))));
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("page server did not report its port: ") + e.what());
  }
}

PageServer::~PageServer() = default;

PageServer& PageServer::shared() {
  // Built on the first call and kept until the process ends; C++ runs that first construction only
  // once, even with several threads.
  static PageServer server;
  return server;
}

std::string PageServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<gui::automation::Json> PageServer::events() const { return fetch_list(url("/__events")); }

std::vector<gui::automation::Json> PageServer::events_named(std::string_view name) const {
  std::vector<gui::automation::Json> out;
  for (const auto& e : events())
    if (e.is_object() && e.contains("data") && e.value("name", std::string()) == name) out.push_back(e["data"]);
  return out;
}

std::vector<gui::automation::Json> PageServer::site_events(std::string_view kind) const {
  std::vector<gui::automation::Json> out;
  for (const auto& e : events())
    if (e.is_object() && e.contains("kind") && (kind.empty() || e.value("kind", std::string()) == kind))
      out.push_back(e);
  return out;
}

std::vector<gui::automation::Json> PageServer::wait_site_events(std::string_view kind, size_t count,
                                                                std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto found = site_events(kind);
    // The count is checked before the deadline, so at least one read always happens; with count 0
    // it returns at once.
    if (found.size() >= count || std::chrono::steady_clock::now() >= deadline) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

void PageServer::set_config(const gui::automation::Json& values) const {
  const HttpReply r = http_fetch("POST", url("/__config"), values.dump());
  if (r.status != 200) throw std::runtime_error("page server: POST /__config failed: " + r.error);
}

// The result of the DELETE is ignored, so a failure here passes silently.
void PageServer::clear_config() const { (void)http_fetch("DELETE", url("/__config")); }

std::vector<gui::automation::Json> PageServer::wait_events(std::string_view name, size_t count,
                                                           std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto found = events_named(name);
    if (found.size() >= count || std::chrono::steady_clock::now() >= deadline) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

std::vector<gui::automation::Json> PageServer::proxied() const { return fetch_list(url("/__proxied")); }

void PageServer::clear() const { (void)http_fetch("DELETE", url("/__events")); }

}  // namespace ostrel::test
