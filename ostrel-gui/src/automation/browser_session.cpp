/*
 * Opens the WebDriver session for a run and, for Chrome, recovers once from a chromedriver that
 * does not match the browser. build_webdriver builds the capability set, journals the entry
 * point's opening text and opens the session: Firefox directly, Chrome through
 * new_chrome_session_with_autoupdate. That routine reads the first failure's text. Only a
 * version-mismatch text with a local driver address leads to a driver replacement, given the
 * browser version that browser_version_from_error parses out of the text, and then to one more
 * attempt. Each entry point's SessionTexts word the failures with the details and the driver log
 * path.
 */
#include "automation/browser_session.h"

#include <fmt/format.h>

#include <future>
#include <vector>

#include "automation/webdriver/capabilities.h"
#include "automation/webdriver/client.h"
#include "core/fs_path.h"
#include "core/unicode_text.h"
#include "core/utf8.h"
#include "driver_manager/address_rules.h"
#include "driver_manager/process.h"

namespace ostrel::gui::automation {
namespace {

using core::make_error;
using core::Result;

// The driver's error text puts the browser version right after this phrase.
constexpr std::string_view kVersionMarker = "Current browser version is ";

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The first run of characters between white space.
std::string first_word(std::string_view text) {
  // Walks the text one code point at a time, so multi-byte UTF-8 white space also separates words;
  // start holds the byte offset of the word's first character.
  size_t i = 0;
  size_t start = std::string_view::npos;
  while (i < text.size()) {
    // The offset is taken before decode_next advances i, so the cut falls on a code point
    // boundary.
    const size_t at = i;
    const char32_t cp = core::decode_next(text, i);
    const bool space = core::is_unicode_white_space(cp);
    if (start == std::string_view::npos) {
      if (!space) start = at;
    } else if (space) {
      return std::string(text.substr(start, at - start));
    }
  }
  // A word that runs to the end of the text is returned whole; empty or all-space text gives an
  // empty string. Example: " 120.0.1 (x)" gives "120.0.1".
  return start == std::string_view::npos ? std::string() : std::string(text.substr(start));
}

}  // namespace

SessionTexts broadcast_session_texts() {
  // The failure text is a format with two placeholders, filled with the details and then the
  // driver log path.
  return SessionTexts{
      "Создание сессии браузера — сейчас должен открыться Chrome или Firefox (его запускает драйвер)…",
      "Сессия Chrome не создана.\nДетали: {}\nЛог драйвера (ошибки несовместимости версий и пути к Chrome): {}\n"
      "Проверьте: chromedriver запущен на URL из настроек; версия chromedriver соответствует установленному Chrome.",
  };
}

SessionTexts avito_session_texts() {
  // No opening line is journalled for this run; the failure text keeps both placeholders, since
  // build_webdriver always fills two.
  return SessionTexts{std::nullopt, "Сессия Chrome не создана.\nДетали: {}\nЛог драйвера: {}"};
}

bool is_version_mismatch_text(std::string_view e) {
  // Either pattern is enough: the first phrase alone, or both of the other two together. Matching
  // is a case-sensitive substring search.
  return contains(e, "only supports Chrome version") ||
         (contains(e, "session not created") && contains(e, "Current browser version"));
}

std::optional<std::string> browser_version_from_error(std::string_view e) {
  const auto at = e.find(kVersionMarker);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = e.substr(at + kVersionMarker.size());
  // The slice ends at any second marker, so a repeated message cannot run into the word. Example:
  // "...Current browser version is 120.0 with..." gives "120.0".
  rest = rest.substr(0, rest.find(kVersionMarker));
  std::string word = first_word(rest);
  // A marker followed only by white space yields no version, and the update is then started
  // without one.
  if (word.empty()) return std::nullopt;
  return word;
}

Result<SessionPtr> new_chrome_session_with_autoupdate(const std::string& webdriver_url, const Json& chrome_capabilities,
                                                      const std::filesystem::path& data_folder, JournalSink& journal,
                                                      const RunDependencies& env) {
  auto first = new_webdriver_session(webdriver_url, chrome_capabilities);
  if (first.ok()) return std::move(first).value();
  const std::string original = first.error().display();
  // Any other error, or a mismatch against a remote driver address, is returned as is, with no
  // retry.
  if (!is_version_mismatch_text(original) || !driver_manager::is_local_url(webdriver_url)) return make_error(original);

  journal("Версии Chrome и ChromeDriver не совпадают — идёт обновление драйвера, подождите…");
  const std::optional<std::string> version = browser_version_from_error(original);

  // The replacement blocks for a while (download, driver start): it runs on a thread of its
  // own and reports into a list that is journalled once it has ended.
  std::vector<std::string> lines;
  std::optional<Result<std::optional<os::ChildProcess>>> update;
  try {
    // The references stay valid because task.get() waits for the worker before this function
    // returns. The worker only appends to lines; the journal is written here, after it has ended.
    auto task = std::async(std::launch::async, [&data_folder, &webdriver_url, &version, &lines, &env] {
      const driver_manager::DriverLogSink sink = [&lines](std::string_view line) { lines.emplace_back(line); };
      driver_manager::DriverDependencies driver = env.driver;
      // Driver dependencies that carry no pacer use the run's pacer.
      if (!driver.pacing) driver.pacing = env.pacing;
      return driver_manager::restart_chromedriver_with_update(data_folder, webdriver_url, version, sink, driver);
    });
    // get() rethrows what the worker threw, and std::async throws std::system_error when no thread
    // can start; both end in the catch.
    update.emplace(task.get());
  } catch (const std::exception& e) {
    return make_error(fmt::format("поток обновления драйвера: {}", e.what()));
  }
  // The update's lines are journalled even when it failed, before its error is returned.
  for (const std::string& line : lines) journal(fmt::format("[обновление драйвера] {}", line));
  if (!update->ok())
    return make_error(fmt::format("Автообновление ChromeDriver не удалось: {}\nИсходная ошибка: {}",
                                  update->error().display(), original));
  // A driver the replacement started keeps running after the run; its handle is let go.
  update.reset();

  journal("Драйвер обновлён — повторная попытка запуска браузера…");
  auto second = new_webdriver_session(webdriver_url, chrome_capabilities);
  // This error no longer carries the first attempt's text.
  if (!second.ok()) return make_error(second.error().display());
  return std::move(second).value();
}

Result<SessionPtr> build_webdriver(const std::string& webdriver_url, bool use_firefox,
                                   const std::optional<std::filesystem::path>& profile_dir,
                                   const std::optional<std::string>& proxy, const std::filesystem::path& data_folder,
                                   JournalSink& journal, const SessionTexts& texts, const RunDependencies& env) {
  auto caps = use_firefox ? firefox_capabilities(profile_dir, proxy) : chrome_capabilities(profile_dir, proxy);
  if (!caps.ok()) return std::move(caps).error();
  const std::string log_path = core::path_display(driver_manager::webdriver_driver_log_path(data_folder));
  if (texts.before_open) journal(*texts.before_open);

  // Firefox gets no driver replacement, and its failure text is fixed here rather than taken from
  // texts.
  if (use_firefox) {
    auto session = new_webdriver_session(webdriver_url, *caps);
    if (!session.ok())
      return make_error(
          fmt::format("Сессия Firefox не создана.\nДетали: {}\nЛог драйвера: {}", session.error().display(), log_path));
    return std::move(session).value();
  }
  auto session = new_chrome_session_with_autoupdate(webdriver_url, *caps, data_folder, journal, env);
  if (!session.ok())
    return make_error(fmt::format(fmt::runtime(texts.chrome_failure), session.error().display(), log_path));
  return std::move(session).value();
}

}  // namespace ostrel::gui::automation
