#include "driver_manager/process.h"

#include <fmt/format.h>

#include <mutex>

#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/paths.h"
#include "core/time_format.h"
#include "core/unicode_text.h"
#include "core/utf8.h"
#include "driver_manager/address_rules.h"
#include "driver_manager/binaries.h"
#include "driver_manager/platform.h"
#include "driver_manager/provisioning_lock.h"
#include "net/http_client.h"
#include "net/tcp_probe.h"
#include "os/port_listeners.h"

namespace ostrel::gui::driver_manager {
namespace {

using core::make_error;
using core::Result;
using namespace std::chrono_literals;

using SpawnResult = Result<std::optional<os::ChildProcess>>;

constexpr auto kProbeTimeout = 500ms;
constexpr auto kPollPause = 250ms;
// 40 start attempts × 250 ms pauses give the roughly 10 s named in the start failure message.
constexpr int kStartAttempts = 40;
constexpr int kStopAttempts = 20;
// At most 400 characters of a /status body are returned or quoted in an error.
constexpr size_t kStatusChars = 400;
// A driver's /status answer is some 200 bytes; a longer one from whatever listens on the port
// is not taken into memory.
constexpr size_t kStatusMaxBytes = 64 * 1024;

std::string without_trailing_slashes(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

// Waits until the port closes: up to 20 probes with a pause after each one that finds it
// open, then one more probe decides.
bool wait_port_closed(uint16_t port, core::Pacer& pacing) {
  for (int attempt = 0; attempt < kStopAttempts; ++attempt) {
    if (!port_open(port)) break;
    pacing.sleep_for(kPollPause);
  }
  return !port_open(port);
}

SpawnResult ensure_and_spawn_locked(const std::filesystem::path& data_dir, std::string_view url, bool firefox,
                                    const std::optional<std::string>& chrome_version, const DriverLogSink& sink,
                                    const DriverDependencies& env) {
  // Normalized first, so the locality check and the port both read the same form.
  const std::string canonical = normalize_webdriver_url(url, firefox);
  if (!is_local_url(canonical)) {
    sink("WebDriver не localhost — авто-загрузка отключена.");
    // An empty optional means nothing was started. It is success, not an error.
    return std::optional<os::ChildProcess>();
  }
  const uint16_t port = listen_port_from_normalized(canonical, firefox);
  // Any listener on the port counts as the running driver, and again no child is returned.
  if (port_open(port)) {
    sink(fmt::format("Порт {} уже занят — считаем, что драйвер уже запущен.", port));
    return std::optional<os::ChildProcess>();
  }
  sink("Скачивание / проверка WebDriver…");

  // The client trusts env.hosts.ca_file, so a local test origin with its own certificate works.
  net::HttpClientOptions options;
  options.timeout = 300s;
  options.user_agent = kDriverUserAgent;
  options.ca_file = env.hosts.ca_file;
  auto client = net::HttpClient::create(options);
  if (!client.ok()) return std::move(client).error().context("HTTP client");

  auto exe = firefox ? ensure_geckodriver_binary(data_dir, *client, env.hosts)
                     : ensure_chromedriver_binary(data_dir, *client, chrome_version, env);
  if (!exe.ok()) return std::move(exe).error();

  (void)core::make_directories(data_dir / core::kLogsDir);
  const auto log_path = webdriver_driver_log_path(data_dir);
  auto log = os::OutputFile::open_append(log_path);
  if (!log.ok()) return std::move(log).error().context(fmt::format("лог драйвера {}", core::path_display(log_path)));
  (void)log->write(fmt::format("\n----- {} запуск {} (подключение к порту {}, --port={}) -----\n",
                               core::format_local_time(env.pace().now(), "%Y-%m-%d %H:%M:%S"), core::path_display(*exe),
                               port, port));
  // stdout and stderr get separate handles onto the same appended file, so both streams land in
  // one log.
  auto log_err = log->duplicate();
  if (!log_err.ok()) return std::move(log_err).error().context("дублировать handle лога драйвера");

  sink(fmt::format("Запуск: {}", core::path_display(*exe)));
  sink(fmt::format("Лог stdout/stderr драйвера: {}", core::path_display(log_path)));

  // geckodriver takes the port as two arguments, chromedriver as one '--port=N'.
  const std::vector<std::string> args = firefox ? std::vector<std::string>{"--port", std::to_string(port)}
                                                : std::vector<std::string>{fmt::format("--port={}", port)};
  auto child = os::ChildProcess::spawn(*exe, args, *log, *log_err);
  if (!child.ok()) return std::move(child).error().context(fmt::format("spawn {}", core::path_display(*exe)));

  bool listening = false;
  for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
    if (port_open(port)) {
      listening = true;
      break;
    }
    env.pace().sleep_for(kPollPause);
  }
  // A driver that never opens the port is killed and waited for before the error, so no child
  // outlives the failure.
  if (!listening) {
    (void)child->kill();
    (void)child->wait();
    return make_error(fmt::format("драйвер не поднялся на порту {} за 10 с — см. Logs/webdriver_driver.log", port));
  }
  sink(fmt::format("WebDriver слушает порт {} (как в URL).", port));
  return std::optional<os::ChildProcess>(std::move(*child));
}

}  // namespace

bool port_open(uint16_t port) { return net::tcp_connects("127.0.0.1", port, kProbeTimeout); }

std::filesystem::path webdriver_driver_log_path(const std::filesystem::path& data_dir) {
  return data_dir / core::kLogsDir / "webdriver_driver.log";
}

SpawnResult ensure_and_spawn(const std::filesystem::path& data_dir, std::string_view url, bool firefox,
                             const std::optional<std::string>& chrome_version, const DriverLogSink& sink,
                             const DriverDependencies& env) {
  std::lock_guard<std::recursive_mutex> lock(provisioning_mutex());
  return ensure_and_spawn_locked(data_dir, url, firefox, chrome_version, sink, env);
}

// The given URL is only trimmed, not normalized, so any path in it stays in front of '/status'.
Result<std::string> check_webdriver_http_status(std::string_view url) {
  const std::string status_url = without_trailing_slashes(core::trim_unicode(url)) + "/status";
  net::HttpClientOptions options;
  options.timeout = 15s;
  options.connect_timeout = 8s;
  auto client = net::HttpClient::create(options);
  if (!client.ok()) return make_error(client.error().display());

  net::HttpRequestOptions request;
  request.headers = {{"User-Agent", kDriverUserAgent}};
  request.max_body_bytes = kStatusMaxBytes;
  auto response = client->get(status_url, request);
  // A transport failure gets a hint about an empty port or another program. An HTTP error status
  // still quotes the body.
  if (!response.ok()) {
    return make_error(fmt::format("{} — часто значит: на порту ничего не слушает или это не chromedriver/geckodriver",
                                  response.error().display()));
  }
  // A body that cannot be read whole counts as empty.
  const std::string text = response->body_error ? std::string() : core::first_chars(response->text(), kStatusChars);
  if (response->is_success()) return text;
  // The URL's password is masked before it enters the message.
  return make_error(fmt::format("HTTP {} от {}, ответ: {}", net::http_status_text(response->status),
                                mask_url_password(status_url), text));
}

// Only processes on the port whose executable name matches this platform's chromedriver name are
// asked to end. A process whose name cannot be read is skipped, and the count includes only
// terminations reported as ok.
size_t end_chromedriver_listening_on(uint16_t port) {
  const char* chromedriver = DriverPlatform::current().chromedriver_exe;
  size_t ended = 0;
  for (const uint64_t pid : os::processes_listening_on(port)) {
    const auto name = os::process_executable_name(pid);
    if (!name || !os::same_executable_name(*name, chromedriver)) continue;
    if (os::terminate_process(pid).ok()) ++ended;
  }
  return ended;
}

SpawnResult restart_chromedriver_with_update(const std::filesystem::path& data_dir, std::string_view url,
                                             const std::optional<std::string>& chrome_version,
                                             const DriverLogSink& sink, const DriverDependencies& env) {
  std::lock_guard<std::recursive_mutex> lock(provisioning_mutex());
  const std::string canonical = normalize_webdriver_url(url, false);
  if (!is_local_url(canonical)) return make_error("WebDriver не локальный — авто-обновление драйвера недоступно");

  const uint16_t port = listen_port_from_normalized(canonical, false);
  // Stopping starts with a GET to /shutdown, whose answer is ignored, then a wait for the port to
  // close. Matching processes are ended only if the port stays open, followed by a second wait.
  if (port_open(port)) {
    sink("Останавливаю старый ChromeDriver…");
    net::HttpClientOptions options;
    options.timeout = 10s;
    options.user_agent = kDriverUserAgent;
    if (auto client = net::HttpClient::create(options); client.ok()) {
      net::HttpRequestOptions request;
      request.max_body_bytes = kStatusMaxBytes;
      (void)client->get(without_trailing_slashes(canonical) + "/shutdown", request);
    }
    bool closed = wait_port_closed(port, env.pace());
    if (!closed) {
      // Only a chromedriver that listens on this very port is ended, never any other program.
      end_chromedriver_listening_on(port);
      closed = wait_port_closed(port, env.pace());
    }
    if (!closed) return make_error(fmt::format("не удалось остановить работающий ChromeDriver на порту {}", port));
  }

  std::error_code ec;
  // Without the marker, executable_reusable fails, so the spawn below downloads and unpacks
  // chromedriver even if the version is unchanged.
  std::filesystem::remove(drivers_dir(data_dir) / kChromedriverMarker, ec);
  // The locked variant is called because this function already holds the mutex.
  return ensure_and_spawn_locked(data_dir, url, false, chrome_version, sink, env);
}

}  // namespace ostrel::gui::driver_manager
