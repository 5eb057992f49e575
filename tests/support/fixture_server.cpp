#include "support/fixture_server.h"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/run_program.h"

namespace ostrel::test {
namespace {

constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kOpenssl = "/usr/bin/openssl";

// Writes to a sibling temporary file and renames it over the target. A reader then sees either the
// old file or the whole new one, never a half-written file.
void write_text(const std::filesystem::path& p, const std::string& text) {
  const auto tmp = p.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::filesystem::rename(tmp, p);
}

}  // namespace

FixtureServer::FixtureServer(Scheme scheme) : scheme_(scheme) {
  // The routes file must exist before the server starts, because its path is passed on the command
  // line.
  write_routes();
  std::vector<std::string> args = {
      std::string(OSTREL_SOURCE_DIR) + "/tests/support/fixture_server.py",
      "--routes", (dir_ / "routes.json").string(),
      "--log", (dir_ / "requests.log").string(),
      "--port-file", (dir_ / "port").string(),
  };
  if (scheme == Scheme::kHttps) {
    const int rc = run_program(kOpenssl,
                               {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                                "-keyout", (dir_ / "key.pem").string(), "-out", (dir_ / "cert.pem").string(), "-days",
                                "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
                               dir_ / "openssl.log");
    if (rc != 0) throw std::runtime_error("openssl failed: " + read_all(dir_ / "openssl.log"));
    // The self-signed certificate is its own root, so clients use it as their CA file.
    ca_file_ = dir_ / "cert.pem";
    args.insert(args.end(), {"--cert", ca_file_.string(), "--key", (dir_ / "key.pem").string()});
  }
  auto out = gui::os::OutputFile::open_append(dir_ / "server.log");
  // stdout and stderr share server.log, which the start-failure message reads back.
  auto err = out->duplicate();
  auto child = gui::os::ChildProcess::spawn(kPython, args, *out, *err);
  if (!child.ok()) throw std::runtime_error("cannot start the fixture server: " + child.error().display());
  process_.emplace(std::move(*child));
  // Polls the port file up to 1000 times at 10 ms, about ten seconds in all, and stops early if
  // the server has already exited.
  for (int i = 0; i < 1000; ++i) {
    const std::string text = read_all(dir_ / "port");
    if (!text.empty()) {
      port_ = static_cast<uint16_t>(std::stoi(text));
      return;
    }
    if (process_->try_wait()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error("the fixture server did not start: " + read_all(dir_ / "server.log"));
}

// kill and wait results are ignored because the server may already have exited.
FixtureServer::~FixtureServer() {
  if (process_) {
    (void)process_->kill();
    (void)process_->wait();
  }
}

std::string FixtureServer::origin() const {
  return (scheme_ == Scheme::kHttps ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

// Adding or replacing a route rewrites the whole routes file, so the server always sees the full
// current table.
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

// Each byte body goes to its own numbered file (body0, body1, …) written in binary, so the bytes
// reach the server unchanged, NULs included.
void FixtureServer::route_bytes(const std::string& path, const std::string& bytes, int status) {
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

// A route is written with body_file when one is set and with the inline body otherwise; delay and
// truncate appear only when they are set.
void FixtureServer::write_routes() {
  nlohmann::json all = nlohmann::json::object();
  for (const auto& [path, r] : routes_) {
    nlohmann::json j;
    j["status"] = r.status;
    if (!r.body_file.empty()) j["body_file"] = r.body_file.string();
    else j["body"] = r.body;
    j["headers"] = r.headers;
    if (r.delay_seconds > 0) j["delay"] = r.delay_seconds;
    if (r.truncate) j["truncate"] = *r.truncate;
    all[path] = j;
  }
  write_text(dir_ / "routes.json", all.dump());
}

// Reads the log line by line and skips blank lines. A line that is not JSON, or that lacks method,
// path or headers, throws.
std::vector<LoggedRequest> FixtureServer::requests() const {
  std::vector<LoggedRequest> out;
  std::istringstream lines(read_all(dir_ / "requests.log"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    const auto j = nlohmann::json::parse(line);
    LoggedRequest r;
    r.method = j.at("method").get<std::string>();
    r.path = j.at("path").get<std::string>();
    r.headers = j.at("headers").get<std::map<std::string, std::string>>();
    out.push_back(std::move(r));
  }
  return out;
}

// Opening the log with trunc empties it; the stream closes at once.
void FixtureServer::clear_requests() {
  std::ofstream out(dir_ / "requests.log", std::ios::trunc);
}

}  // namespace ostrel::test
