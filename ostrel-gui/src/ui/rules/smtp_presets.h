// The quick-setup presets of the SMTP settings window and the encryption segment's choice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace ostrel::gui::ui::rules {

struct SmtpPreset {
  std::string_view label;
  std::string_view host;
  uint16_t port;
  std::string_view encryption;
};

// Gmail, Яндекс, Mail.ru, REG.RU (its hosted mail), in button order.
std::span<const SmtpPreset> smtp_presets();

// The segment items "STARTTLS", "SSL", "Без" and the stored values they set.
inline constexpr std::string_view kEncryptionValues[] = {"starttls", "ssl", "none"};
// "none" selects 2, "ssl" selects 1, anything else (capitals included) 0.
size_t encryption_index(std::string_view stored);

}  // namespace ostrel::gui::ui::rules
