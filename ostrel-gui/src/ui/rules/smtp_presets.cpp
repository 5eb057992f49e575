/*
 * Holds the fixed SMTP quick-setup table. encryption_index maps a stored encryption value to its
 * segment position, in the order kept by kEncryptionValues.
 */
#include "ui/rules/smtp_presets.h"

namespace ostrel::gui::ui::rules {

namespace {
constexpr SmtpPreset kPresets[] = {
    {"Gmail", "smtp.gmail.com", 587, "starttls"},
    {"Яндекс", "smtp.yandex.ru", 465, "ssl"},
    {"Mail.ru", "smtp.mail.ru", 465, "ssl"},
    {"REG.RU", "mail.hosting.reg.ru", 587, "starttls"},
};
}  // namespace

std::span<const SmtpPreset> smtp_presets() { return kPresets; }

size_t encryption_index(std::string_view stored) {
  if (stored == "none") return 2;
  if (stored == "ssl") return 1;
  return 0;
}

}  // namespace ostrel::gui::ui::rules
