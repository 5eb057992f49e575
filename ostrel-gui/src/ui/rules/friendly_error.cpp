/*
 * Picks the error card's text by looking for known driver and browser failures in the lower-cased
 * error, in a fixed order. When nothing matches, the text falls back to the error's first line.
 * `more` then reports whether the shown text differs from the whole trimmed error.
 */
#include "ui/rules/friendly_error.h"

#include "core/unicode_text.h"

namespace ostrel::gui::ui::messengers {

namespace {

// Advice by what the lower-case error contains; the first matching row wins.
std::string_view advice(std::string_view lower) {
  // Plain substring search on the lower-cased text, so every pattern below must itself be written
  // in lower case to match.
  const auto has = [lower](std::string_view part) { return lower.find(part) != std::string_view::npos; };
  if (has("cannot find chrome binary") || has("cannot find chrome"))
    return "Google Chrome не найден на компьютере. Установите Chrome или выберите браузер Firefox.";
  if (has("cannot find firefox") || (has("firefox") && has("binary")))
    return "Firefox не найден на компьютере. Установите Firefox или выберите Chrome.";
  // The version rows come before the bare "session not created" row, so a mismatched driver gets
  // its own advice rather than the general one.
  if (has("this version of chromedriver only supports") || (has("session not created") && has("version")))
    return "Версия драйвера не совпадает с установленным Chrome. Обновите Chrome (или перезапустите драйвер).";
  if (has("не удалось запустить webdriver"))
    return "Не удалось запустить WebDriver. Проверьте, что установлен Chrome/Firefox.";
  if (has("session not created"))
    return "Не удалось открыть браузер. Проверьте установку Chrome/Firefox и совместимость драйвера.";
  if (has("connection refused") || has("нет связи") || has("/status"))
    return "Нет связи с WebDriver. Драйвер не запущен или занят другой порт.";
  return {};
}

}  // namespace

FriendlyError friendly_error(std::string_view error) {
  const std::string trimmed = core::trim_unicode(error);
  FriendlyError out;
  if (const auto text = advice(core::to_lower_unicode(error)); !text.empty()) {
    out.text = std::string(text);
  } else {
    // For a single-line error find returns npos and substr keeps the whole text; the cut piece is
    // trimmed again so blanks left before the line break go.
    out.text = core::trim_unicode(std::string_view(trimmed).substr(0, trimmed.find('\n')));
  }
  // A one-line error without advice shows whole, so `more` is false; a multi-line one shows only
  // its first line and sets it.
  out.more = out.text != trimmed;
  return out;
}

}  // namespace ostrel::gui::ui::messengers
