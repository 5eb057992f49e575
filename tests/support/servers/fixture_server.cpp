/*
 * Runs a Python HTTP(S) server as a child process and steers it through files in a private
 * temporary folder. routes_ is written in full to routes.json after every change, the server
 * appends one JSON line per request to requests.log, and its errors go to server.log. The
 * constructor writes the routes file before the server starts, makes a certificate first for
 * HTTPS, and reads the port from the server's first output line.
 */
#include "support/servers/fixture_server.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "core/fs_path.h"
#include "support/files/build_paths.h"

namespace ostrel::test {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

// Writes a sibling ".tmp" file and renames it over the target, so the routes file is replaced in
// one step rather than rewritten in place while the server may read it. The inner scope closes the
// stream before the rename.
void write_text(const std::filesystem::path& p, const std::string& text) {
  const auto tmp = p.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::filesystem::rename(tmp, p);
}

// The path relative to the folder when it lies inside it, else the path itself.
std::filesystem::path relative_to(const std::filesystem::path& p, const std::filesystem::path& folder) {
  const auto rel = p.lexically_relative(folder);
  // For folder /tmp/a, /tmp/a/body0 gives "body0". /srv/f gives "../../srv/f", which starts with
  // "..", so p is kept; an empty result also keeps p.
  if (rel.empty() || *rel.begin() == "..") return p;
  return rel;
}

}  // namespace

FixtureServer::FixtureServer(Scheme scheme) : scheme_(scheme) {
  // Written before the server starts, so routes.json already exists, as "{}", when the server
  // first reads it.
  write_routes();
  std::vector<std::string> argv = {
      kPython,    std::string(::ostrel::test::build_paths::source_dir()) + "/tests/support/servers/fixture_server.py",
      "--routes", core::path_to_utf8(dir_ / "routes.json"),
      "--log",    core::path_to_utf8(dir_ / "requests.log"),
      "--errors", core::path_to_utf8(dir_ / "server.log"),
  };
  if (scheme == Scheme::kHttps) {
    // test_cert.py writes cert.pem and key.pem into the folder; a failure to run it is rethrown
    // with context.
    try {
      run_and_capture({kPython,
                       std::string(::ostrel::test::build_paths::source_dir()) + "/tests/support/servers/test_cert.py",
                       core::path_to_utf8(dir_.path())});
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string("the test certificate was not made: ") + e.what());
    }
    ca_file_ = dir_ / "cert.pem";
    argv.insert(argv.end(), {"--cert", core::path_to_utf8(ca_file_), "--key", core::path_to_utf8(dir_ / "key.pem")});
  }
  process_ = std::make_unique<ChildProcess>(argv);
  try {
    // A failed read or a non-number lands in the catch, which adds the server's error log to the
    // message.
    port_ = static_cast<uint16_t>(std::stoi(process_->read_line()));
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("the fixture server did not start (") + e.what() +
                             "): " + read_all(dir_ / "server.log"));
  }
}

FixtureServer::~FixtureServer() = default;

std::string FixtureServer::origin() const {
  return (scheme_ == Scheme::kHttps ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

void FixtureServer::route(const std::string& path, FixtureRoute r) {
  routes_[path] = std::move(r);
  write_routes();
}

void FixtureServer::route_text(const std::string& path, const std::string& body, int status) {
  FixtureRoute r;
  r.status = status;
  r.body = body;
  route(path, r);
}

void FixtureServer::route_redirect(const std::string& path, int status, const std::string& location) {
  FixtureRoute r;
  r.status = status;
  r.headers = {{"Location", location}};
  route(path, r);
}

void FixtureServer::remove_route(const std::string& path) {
  routes_.erase(path);
  write_routes();
}

void FixtureServer::route_bytes(const std::string& path, const std::string& bytes, int status) {
  // files_ numbers the files body0, body1, and so on, so a new route never overwrites an earlier
  // route's file.
  const auto file = dir_ / ("body" + std::to_string(files_++));
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  FixtureRoute r;
  r.status = status;
  r.body_file = file;
  route(path, r);
}

void FixtureServer::write_routes() {
  nlohmann::json all = nlohmann::json::object();
  for (const auto& [path, r] : routes_) {
    nlohmann::json j;
    j["status"] = r.status;
    // Files of the server's folder by their relative name: the server may see the folder
    // under another path (a Windows test program's Linux programs).
    if (!r.body_file.empty())
      j["body_file"] = core::path_to_utf8(relative_to(r.body_file, dir_.path()));
    else
      j["body"] = r.body;
    j["headers"] = r.headers;
    // The optional keys are left out unless set; a set body_file is written in place of body.
    if (r.delay_seconds > 0) j["delay"] = r.delay_seconds;
    if (r.truncate) j["truncate"] = *r.truncate;
    if (r.chunked) j["chunked"] = true;
    if (r.declared_length) j["declared_length"] = *r.declared_length;
    all[path] = j;
  }
  write_text(dir_ / "routes.json", all.dump());
}

std::vector<LoggedRequest> FixtureServer::requests() const {
  std::vector<LoggedRequest> out;
  std::istringstream lines(read_all(dir_ / "requests.log"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    // Each non-empty line is one JSON object; a malformed line or a missing key throws from parse
    // or at().
    const auto j = nlohmann::json::parse(line);
    LoggedRequest r;
    r.method = j.at("method").get<std::string>();
    r.path = j.at("path").get<std::string>();
    r.headers = j.at("headers").get<std::map<std::string, std::string>>();
    out.push_back(std::move(r));
  }
  return out;
}

// Opening with trunc empties the log; the stream closes at once.
void FixtureServer::clear_requests() { std::ofstream out(dir_ / "requests.log", std::ios::trunc); }

}  // namespace ostrel::test
