#include "ui/rules/run_controls.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include <optional>

#include "core/unicode_text.h"
#include "ui/rules/character_count.h"
#include "ui/rules/phone_input.h"

namespace ostrel::gui::ui::statusbar {

Indicator driver_indicator(bool bootstrap_running, std::string_view status) {
  if (bootstrap_running) return {"скачивание драйвера…", DotColour::Amber};
  if (status.starts_with("Авто-драйвер:") || status.starts_with("Не удалось"))
    return {"драйвер: ошибка", DotColour::Error};
  if (status.starts_with("Локальный") || status.starts_with("Драйвер уже"))
    return {"драйвер · порт 9515", DotColour::Accent};
  return {"драйвер · ожидание", DotColour::Captions};
}

Indicator smtp_indicator(bool account_ready) {
  if (account_ready) return {"SMTP готов", DotColour::Accent};
  return {"SMTP не настроен", DotColour::Amber};
}

Indicator avito_indicator(bool running) {
  if (running) return {"рассылка Авито идёт", DotColour::Accent};
  return {"Авито · готово к старту", DotColour::Captions};
}

bool messenger_start_allowed(const MessengerStart& in) {
  if (in.use_template || in.wait_for_reply) return !in.template_path.empty();
  return in.phone_count > 0 && (in.check_only || !core::is_blank_unicode(in.message));
}

bool email_start_allowed(bool account_ready, size_t address_count, std::string_view subject, std::string_view html) {
  return account_ready && address_count > 0 && !core::is_blank_unicode(subject) && !core::is_blank_unicode(html);
}

bool avito_start_allowed(std::string_view url, std::string_view message) {
  return !core::is_blank_unicode(url) && !core::is_blank_unicode(message);
}

uint64_t messenger_done(uint64_t sent, uint64_t not_sent, uint64_t current) {
  return std::max(sent + not_sent, current == 0 ? 0 : current - 1);
}

float messenger_seconds_each(bool random_pause, uint32_t pause_min, uint32_t pause_max) {
  if (!random_pause) return 6.0f;
  return (static_cast<float>(pause_min) + static_cast<float>(pause_max)) * 0.5f + 6.0f;
}

float email_seconds_each(uint32_t pause_min, uint32_t pause_max) {
  return (static_cast<float>(pause_min) + static_cast<float>(pause_max)) * 0.5f + 1.0f;
}

std::string time_left_text(uint64_t done, uint64_t total, float seconds_each) {
  const uint64_t remaining = done >= total ? 0 : total - done;
  const float estimate = seconds_each * static_cast<float>(remaining);
  if (estimate >= 60.0f) return fmt::format(" · осталось ~{} мин", static_cast<uint64_t>(std::ceil(estimate / 60.0f)));
  if (remaining > 0) return fmt::format(" · осталось ~{} с", static_cast<uint64_t>(std::ceil(estimate)));
  return {};
}

namespace {

// "Отправка {} из {}…" without the time left.
std::string position_text(uint64_t done, uint64_t total) {
  return fmt::format("Отправка {} из {}…", std::min(done + 1, std::max<uint64_t>(total, 1)), total);
}

// " · {} не подтверждено", or nothing.
std::string unconfirmed_part(uint64_t unconfirmed) {
  if (unconfirmed == 0) return {};
  return fmt::format(" · {} не подтверждено", unconfirmed);
}

// "{} доставлено", " · {} с ошибкой" when some failed, then the unconfirmed part.
std::string messenger_figures(uint64_t sent, uint64_t failed, uint64_t unconfirmed) {
  std::string text = fmt::format("{} доставлено", sent);
  if (failed != 0) text += fmt::format(" · {} с ошибкой", failed);
  return text + unconfirmed_part(unconfirmed);
}

}  // namespace

std::string progress_text(uint64_t done, uint64_t total, float seconds_each) {
  return position_text(done, total) + time_left_text(done, total, seconds_each);
}

std::vector<std::string> progress_texts(uint64_t done, uint64_t total, float seconds_each) {
  std::vector<std::string> texts{progress_text(done, total, seconds_each)};
  if (texts.front() != position_text(done, total)) texts.push_back(position_text(done, total));
  return texts;
}

std::string messenger_done_text(uint64_t sent, uint64_t failed, uint64_t unconfirmed) {
  return "Готово · " + messenger_figures(sent, failed, unconfirmed);
}

std::string email_done_text(uint64_t done, uint64_t unconfirmed) {
  return fmt::format("Готово · {} обработано", done) + unconfirmed_part(unconfirmed);
}

std::vector<std::string> messenger_done_texts(uint64_t sent, uint64_t failed, uint64_t unconfirmed) {
  std::vector<std::string> texts{messenger_done_text(sent, failed, unconfirmed),
                                 messenger_figures(sent, failed, unconfirmed)};
  if (failed != 0) texts.push_back(messenger_figures(sent, 0, unconfirmed));
  if (unconfirmed != 0) texts.push_back(messenger_figures(sent, 0, 0));
  return texts;
}

std::vector<std::string> email_done_texts(uint64_t done, uint64_t unconfirmed) {
  std::vector<std::string> texts{email_done_text(done, unconfirmed),
                                 fmt::format("{} обработано", done) + unconfirmed_part(unconfirmed)};
  if (unconfirmed != 0) texts.push_back(fmt::format("{} обработано", done));
  return texts;
}

bool progress_visible(bool running, uint64_t total, uint64_t current) {
  return running || (total != 0 && current != 0);
}

float progress_width(float available, float reserved) {
  return std::clamp(available - reserved, kProgressMinWidth, kProgressMaxWidth);
}

float progress_fraction(uint64_t done, uint64_t total) {
  if (total == 0 || done == 0) return 0.0f;
  return std::min(1.0f, static_cast<float>(done) / static_cast<float>(total));
}

std::string messenger_summary(size_t phone_count, std::string_view message) {
  return fmt::format("{} {} · {} симв.", phone_count, recipients::plural_nomer(phone_count),
                     message::character_count(message));
}

std::string email_summary(size_t address_count) { return fmt::format("{} адрес.", address_count); }

namespace {

// The words when some of the list were not reached; none when none were.
std::optional<std::string> carry_over_text(size_t retried, size_t not_reached) {
  if (not_reached == 0) return std::nullopt;
  return fmt::format(fmt::runtime(not_reached >= retried ? "Дослать остальным · {}" : "Повторить и дослать · {}"),
                     retried);
}

}  // namespace

std::string messenger_retry_text(size_t retried, size_t not_reached) {
  return carry_over_text(retried, not_reached).value_or(fmt::format("Повторить неудачные · {}", retried));
}
std::string email_retry_text(size_t retried, size_t not_reached) {
  return carry_over_text(retried, not_reached).value_or(fmt::format("Повторить · {}", retried));
}
const char* retry_tooltip(size_t retried, size_t not_reached) {
  if (not_reached == 0) return "Отправить заново только номерам с ошибкой";
  if (not_reached >= retried) return "Отправить только тем, до кого не дошла очередь; кому уже отправлено — не уйдёт";
  return "Отправить номерам с ошибкой и тем, до кого не дошла очередь; кому уже отправлено — не уйдёт";
}

}  // namespace ostrel::gui::ui::statusbar
