// The local web server of the browser tests (page_server.py): static test sites, an
// event endpoint the pages post to, and a record of requests made to it as a proxy.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "automation/webdriver/session.h"

namespace ostrel::test {

class ChildProcess;

// The sites of the tests: tests/sites in the source tree.
std::filesystem::path test_sites_dir();
// One fake site's folder ("whatsapp", "max", "telegram", "avito"); each is served at the root
// of its own PageServer.
std::filesystem::path test_site_dir(std::string_view site);

class PageServer {
 public:
  // Serves `root` on a free port of 127.0.0.1; throws std::runtime_error on failure.
  explicit PageServer(const std::filesystem::path& root = test_sites_dir());
  ~PageServer();

  // One server for the whole test process, serving tests/sites.
  static PageServer& shared();

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by `path` (which begins with "/").
  std::string url(std::string_view path = "/") const;

  // Events posted by pages, in arrival order: {"name": <after /__event/>, "data": <JSON or text>}.
  std::vector<gui::automation::Json> events() const;
  // The events with the given name, data only.
  std::vector<gui::automation::Json> events_named(std::string_view name) const;
  // Polls until at least `count` events carry `name`; returns them (maybe fewer on time-out).
  std::vector<gui::automation::Json> wait_events(
      std::string_view name, size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const;
  // Objects the pages posted to /__events whose "kind" is `kind` (every object for "").
  std::vector<gui::automation::Json> site_events(std::string_view kind = "") const;
  // Polls until at least `count` such objects are there; returns them (maybe fewer on time-out).
  std::vector<gui::automation::Json> wait_site_events(
      std::string_view kind, size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const;
  // Merges `values` into the settings the pages read from /__config (null removes a key).
  void set_config(const gui::automation::Json& values) const;
  // Forgets every setting.
  void clear_config() const;
  // Requests that reached the server as a proxy: {"method", "target", "host"}.
  std::vector<gui::automation::Json> proxied() const;
  // Forgets the events and proxy requests.
  void clear() const;

 private:
  std::unique_ptr<ChildProcess> process_;
  std::uint16_t port_ = 0;
};

}  // namespace ostrel::test
