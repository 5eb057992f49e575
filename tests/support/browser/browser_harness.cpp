/*
 * Runs one Xvfb display and one chromedriver for the whole test process and hands out Chrome
 * sessions and shared files on top of them. get() builds the single instance once; start() makes a
 * /tmp root and a private home, starts Xvfb, exports DISPLAY, then tries up to three free ports
 * for chromedriver. When the tests run as root, child commands are wrapped in setpriv to run as
 * kBrowserUid and the folders are handed to that user. The destructor quits the shared session
 * before stopping the driver and the display, then removes the root.
 */
#include "support/browser/browser_harness.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "automation/webdriver/client.h"
#include "support/processes/child_group.h"
#include "support/servers/free_port.h"
#include "support/servers/http_fetch.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool running_as_root() { return geteuid() == 0; }

// A folder under /tmp owned by the browser user (or by us when not root), not world-writable.
fs::path make_browser_dir(const fs::path& parent, std::string_view name) {
  // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable buffer; "home-XXXXXX"
  // becomes "home-" plus six random characters.
  std::string tmpl = (parent / (std::string(name) + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed under " + parent.string());
  // mkdtemp creates the folder with mode 0700; 0755 lets other users enter and read it.
  chmod(tmpl.c_str(), 0755);
  // As root the folder is given to the browser user, who must write into it; otherwise the browser
  // runs as us and the folder stays ours.
  if (running_as_root() && chown(tmpl.c_str(), kBrowserUid, kBrowserUid) != 0)
    throw std::runtime_error("chown failed for " + tmpl);
  return tmpl;
}

// The program line for a command run as the browser user, with a private HOME.
std::vector<std::string> as_browser_user(const fs::path& home, std::vector<std::string> command) {
  std::vector<std::string> argv;
  // Only root can switch user, so without root the command runs as the current user with just the
  // HOME change.
  if (running_as_root()) {
    argv = {"setpriv", "--reuid=" + std::to_string(kBrowserUid), "--regid=" + std::to_string(kBrowserUid),
            "--clear-groups"};
  }
  // env sets HOME and then runs the command, e.g. {"/usr/bin/chromedriver", "--port=9515"} ends as
  // env HOME=<home> /usr/bin/chromedriver --port=9515.
  argv.push_back("env");
  argv.push_back("HOME=" + home.string());
  for (auto& c : command) argv.push_back(std::move(c));
  return argv;
}

// Xvfb chooses a free display number itself and writes it, ending in a newline, to the descriptor
// named by -displayfd; the parent reads it from the pipe.
std::string start_xvfb(std::unique_ptr<ChildGroup>& xvfb) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  ChildOptions options;
  options.argv = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1000x24", "-nolisten",
                  "tcp",  "-noreset"};
  // The write end must stay open in the child for Xvfb to report through it.
  options.pass_fds = {fds[1]};
  try {
    xvfb = std::make_unique<ChildGroup>(options);
  } catch (...) {
    // Both ends are closed before rethrowing so a failed start leaks no descriptors.
    close(fds[0]);
    close(fds[1]);
    throw;
  }
  // Closing the parent's copy of the write end lets read() see end of file if Xvfb exits without
  // reporting, instead of waiting for ever.
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not report a display");
  return ":" + number;
}

}  // namespace

gui::automation::Json plain_chrome_capabilities() {
  return {{"browserName", "chrome"},
          {"goog:chromeOptions", {{"args", gui::automation::Json::array({"--start-maximized"})}}}};
}

// Each probe has its own limit of 2000 passed to http_fetch; a reply other than 200, or a body
// without "ready":true, is retried after 50 ms until the deadline.
bool wait_driver_ready(const std::string& url, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    const HttpReply r = http_fetch("GET", url + "/status", {}, 2000);
    if (r.status == 200 && r.body.find("\"ready\":true") != std::string::npos) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

BrowserHarness& BrowserHarness::get() {
  static std::once_flag once;
  static BrowserHarness* harness = nullptr;
  static std::string failure;
  // call_once runs start() once per process; a failure is stored, so every later get() throws the
  // same message instead of retrying.
  std::call_once(once, [] {
    // The function-local static is destroyed at process exit, which runs the destructor's cleanup.
    static BrowserHarness instance;
    try {
      instance.start();
      harness = &instance;
    } catch (const std::exception& e) {
      failure = e.what();
    }
  });
  if (!harness) throw std::runtime_error("browser harness: " + failure);
  return *harness;
}

BrowserHarness::BrowserHarness() = default;

BrowserHarness::~BrowserHarness() {
  // The members are released in this order, session, driver, display, so the session is quit while
  // its driver still runs.
  if (shared_session_) (void)shared_session_->quit();
  shared_session_.reset();
  driver_.reset();
  xvfb_.reset();
  std::error_code ec;
  // root_ is empty when mkdtemp failed; the error_code keeps remove_all from throwing inside a
  // destructor.
  if (!root_.empty()) fs::remove_all(root_, ec);
}

void BrowserHarness::start() {
  std::string tmpl = "/tmp/ostrel-browser-XXXXXX";
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  root_ = tmpl;
  chmod(root_.c_str(), 0755);
  home_ = make_browser_dir(root_, "home");

  display_ = start_xvfb(xvfb_);
  // The product's code inherits the display (drivers it starts itself open windows on it).
  setenv("DISPLAY", display_.c_str(), 1);

  // A free port can be taken before chromedriver binds it, so up to three ports are tried; a
  // driver not ready within 10 s is dropped when `driver` goes out of scope.
  for (int attempt = 0; attempt < 3 && !driver_; ++attempt) {
    const std::uint16_t port = free_port();
    auto driver = start_chromedriver(port);
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    if (wait_driver_ready(url, 10s)) {
      driver_ = std::move(driver);
      driver_port_ = port;
      driver_url_ = url;
    }
  }
  if (!driver_)
    throw std::runtime_error("chromedriver did not become ready (see " + (root_ / "chromedriver.log").string() + ")");
}

std::unique_ptr<ChildGroup> BrowserHarness::start_chromedriver(std::uint16_t port) const {
  ChildOptions options;
  options.argv = as_browser_user(home_, {"/usr/bin/chromedriver", "--port=" + std::to_string(port)});
  options.env = {{"DISPLAY", display_}, {"TMPDIR", "/tmp"}};
  // The test process's XDG and session-bus variables are removed so they do not reach the browser
  // user's process.
  options.unset_env = {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                       "DBUS_SESSION_BUS_ADDRESS"};
  // This log path is also named in start()'s error when no driver becomes ready.
  options.output = root_ / "chromedriver.log";
  return std::make_unique<ChildGroup>(options);
}

std::string BrowserHarness::chromedriver_launcher(std::size_t min_size) const {
  // The script drops the XDG variables itself, then execs the same setpriv/env line
  // start_chromedriver uses, with TMPDIR set by env alongside HOME.
  std::string script = "#!/bin/sh\nunset XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME\nexec";
  // Each word is wrapped in single quotes for the shell, and "$@" passes on whatever arguments the
  // product starts the driver with.
  for (const auto& word : as_browser_user(home_, {"TMPDIR=/tmp", "/usr/bin/chromedriver"})) script += " '" + word + "'";
  script += " \"$@\"\n";
  while (script.size() < min_size) script += "# " + std::string(78, '-') + "\n";
  return script;
}

std::unique_ptr<gui::automation::WebDriverSession> BrowserHarness::open_session(
    const gui::automation::Json& capabilities) const {
  auto session = gui::automation::new_webdriver_session(driver_url_, capabilities);
  if (!session.ok()) throw std::runtime_error("New Session failed: " + session.error().full());
  return std::move(session).value();
}

std::unique_ptr<gui::automation::WebDriverSession> BrowserHarness::open_session() const {
  return open_session(plain_chrome_capabilities());
}

gui::automation::WebDriverSession& BrowserHarness::shared_session() {
  // Opened lazily on first use and kept until the harness is destroyed.
  if (!shared_session_) shared_session_ = open_session();
  return *shared_session_;
}

fs::path BrowserHarness::make_shared_dir(std::string_view name) const { return make_browser_dir(root_, name); }

fs::path BrowserHarness::write_shared_file(std::string_view name, std::string_view bytes) const {
  const fs::path dir = root_ / "files";
  std::error_code ec;
  fs::create_directories(dir, ec);
  // Modes are set after creation because create_directories and ofstream follow the process umask;
  // 0755 and 0644 let the browser user read the files.
  chmod(dir.c_str(), 0755);
  const fs::path file = dir / fs::path(std::string(name));
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
  }
  chmod(file.c_str(), 0644);
  return file;
}

}  // namespace ostrel::test
