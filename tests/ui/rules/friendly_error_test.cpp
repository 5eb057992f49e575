// The error card's texts for the known failures and for everything else.
#include <gtest/gtest.h>

#include <string>

#include "ui/rules/friendly_error.h"

namespace ostrel::gui::ui::messengers {
namespace {

// The expected card texts are written out in full, so any change to a shown text fails the table.
constexpr const char* kChrome =
    "Google Chrome не найден на компьютере. Установите Chrome или выберите браузер Firefox.";
constexpr const char* kFirefox = "Firefox не найден на компьютере. Установите Firefox или выберите Chrome.";
constexpr const char* kVersion =
    "Версия драйвера не совпадает с установленным Chrome. Обновите Chrome (или перезапустите драйвер).";
constexpr const char* kStart = "Не удалось запустить WebDriver. Проверьте, что установлен Chrome/Firefox.";
constexpr const char* kSession =
    "Не удалось открыть браузер. Проверьте установку Chrome/Firefox и совместимость драйвера.";
constexpr const char* kNoLink = "Нет связи с WebDriver. Драйвер не запущен или занят другой порт.";

// Matching ignores letter case in Latin and Cyrillic alike. The first condition that holds decides
// the text. A version mismatch outranks the failed-start text, which outranks a bare "session not
// created". Connection trouble is recognised from a refusal, a Russian "no link" phrase, or a
// timeout on the status request.
TEST(FriendlyError, TableOfConditions) {
  const struct {
    const char* error;
    const char* shown;
    bool more;
  } cases[] = {
      {"unknown error: cannot find Chrome binary", kChrome, true},
      {"CANNOT FIND CHROME", kChrome, true},
      {"Cannot find Firefox binary in PATH", kFirefox, true},
      {"Expected browser binary location, but unable to find binary in default location (firefox)", kFirefox, true},
      {"session not created: This version of ChromeDriver only supports Chrome version 114", kVersion, true},
      {"THIS VERSION OF CHROMEDRIVER ONLY SUPPORTS CHROME VERSION 120", kVersion, true},
      {"Session not created: Chrome Version is 120", kVersion, true},
      {"Не удалось запустить WebDriver: session not created, version mismatch", kVersion, true},
      {"НЕ УДАЛОСЬ ЗАПУСТИТЬ WEBDRIVER: SESSION NOT CREATED", kStart, true},
      {"не удалось запустить webdriver: порт занят", kStart, true},
      {"session not created: DevToolsActivePort file doesn't exist", kSession, true},
      {"Connection refused", kNoLink, true},
      {"Нет связи с драйвером", kNoLink, true},
      {"GET http://127.0.0.1:9515/status: timeout", kNoLink, true},
      // Chrome is tried before Firefox, Firefox before the version row.
      {"cannot find chrome; firefox binary missing too", kChrome, true},
      {"firefox binary: session not created, version", kFirefox, true},
  };
  for (const auto& c : cases) {
    const auto out = friendly_error(c.error);
    EXPECT_EQ(out.text, c.shown) << c.error;
    // more is true for each known failure, since the card shows a fixed sentence instead of the
    // error itself.
    EXPECT_EQ(out.more, c.more) << c.error;
  }
}

// Any other error shows its first non-blank line, trimmed of blanks and a carriage return. more is
// true only when lines follow that one.
TEST(FriendlyError, OtherErrorsShowTheirFirstLine) {
  const struct {
    const char* error;
    const char* shown;
    bool more;
  } cases[] = {
      {"xlsx /tmp/a.xlsx", "xlsx /tmp/a.xlsx", false},
      {"  xlsx /tmp/a.xlsx \n", "xlsx /tmp/a.xlsx", false},  // trimmed, still the whole error
      {"Нет адресатов", "Нет адресатов", false},
      {"Отчёт XLSX: запись\nподробности ниже", "Отчёт XLSX: запись", true},
      {"первая строка  \r\nвторая", "первая строка", true},
      {"\n\nпосле пустых строк\nещё", "после пустых строк", true},
  };
  for (const auto& c : cases) {
    const auto out = friendly_error(c.error);
    EXPECT_EQ(out.text, c.shown) << c.error;
    EXPECT_EQ(out.more, c.more) << c.error;
  }
}

}  // namespace
}  // namespace ostrel::gui::ui::messengers
