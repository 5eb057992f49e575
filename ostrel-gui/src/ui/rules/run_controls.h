// What the status bars compute without drawing: the start-allowed rules, the indicator rows,
// the progress and time-left texts and the summaries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::gui::ui::statusbar {

// The colour of an indicator's dot, by its palette name (ui/kit/palette.h).
enum class DotColour : uint8_t { Captions, Accent, Amber, Error };

// The indicator at the left of a bar: its text and the colour of its dot.
struct Indicator {
  std::string_view text;
  DotColour dot = DotColour::Captions;
  bool operator==(const Indicator&) const = default;
};

// `bootstrap_running`: the start-up driver bootstrap is still reporting.
Indicator driver_indicator(bool bootstrap_running, std::string_view driver_status);
Indicator smtp_indicator(bool account_ready);
Indicator avito_indicator(bool running);

struct MessengerStart {
  bool use_template = false;
  bool wait_for_reply = false;
  std::string_view template_path{};
  size_t phone_count = 0;
  bool check_only = false;
  std::string_view message{};
};
// Template and wait-for-reply runs read recipients and texts from their workbook, so a chosen
// workbook is enough; otherwise a phone list and (unless only checking) a message.
bool messenger_start_allowed(const MessengerStart& input);
bool email_start_allowed(bool account_ready, size_t address_count, std::string_view subject, std::string_view html);
bool avito_start_allowed(std::string_view url, std::string_view message);

// The recipients a messenger or Avito run has finished: those its outcome lines told of, and
// at least all before the one its last "[n/m]" line began (every mode reports these).
uint64_t messenger_done(uint64_t sent, uint64_t not_sent, uint64_t current);

// Seconds one recipient takes, for the time-left estimate.
float messenger_seconds_each(bool random_pause, uint32_t pause_min, uint32_t pause_max);
float email_seconds_each(uint32_t pause_min, uint32_t pause_max);

// " · осталось ~{} мин", " · осталось ~{} с" or nothing.
std::string time_left_text(uint64_t done, uint64_t total, float seconds_each);
// "Отправка {} из {}…" with the time left.
std::string progress_text(uint64_t done, uint64_t total, float seconds_each);
// The same, then without the time left, for a narrow bar.
std::vector<std::string> progress_texts(uint64_t done, uint64_t total, float seconds_each);
// "Готово · {} доставлено", with " · {} с ошибкой" when some failed (the ones the retry
// takes) and " · {} не подтверждено" when some may have gone (never retried).
std::string messenger_done_text(uint64_t sent, uint64_t failed, uint64_t unconfirmed = 0);
// "Готово · {} обработано", with " · {} не подтверждено" when some letters may have gone.
std::string email_done_text(uint64_t done, uint64_t unconfirmed = 0);
// The texts after a run, the whole one first, then the shorter ones a narrow bar falls back to
// (the whole text then in the column's tooltip): without "Готово · " (the full track says it),
// then (messengers, with failures, whose count the retry button shows) without the failed
// count, and last without the count of sends that may have gone.
std::vector<std::string> messenger_done_texts(uint64_t sent, uint64_t failed, uint64_t unconfirmed = 0);
std::vector<std::string> email_done_texts(uint64_t done, uint64_t unconfirmed = 0);
// The progress column shows while running, and after a run while both counters are non-zero.
bool progress_visible(bool running, uint64_t total, uint64_t current);
// The progress track's narrowest and widest.
inline constexpr float kProgressMinWidth = 120, kProgressMaxWidth = 420;
// The width of the progress track: the row's width less what the controls take, in 120..420.
float progress_width(float available, float reserved);
// The share of the track filled, 0 when nothing is done or no total is known.
float progress_fraction(uint64_t done, uint64_t total);

// "{} {} · {} симв.": the phones, the word "номер" in its form and the message's Unicode
// scalar values.
std::string messenger_summary(size_t phone_count, std::string_view message);
// "{} адрес."
std::string email_summary(size_t address_count);
// The retry control's words and count: whom it sends to. `retried` is everyone on the retry list,
// `not_reached` those of them the run never came to. Failed only: "Повторить неудачные · {}"
// and "Повторить · {}" (the e-mail bar's, and the messengers bar's when the whole text leaves
// the progress column no room); not reached only: "Дослать остальным · {}"; both:
// "Повторить и дослать · {}".
std::string messenger_retry_text(size_t retried, size_t not_reached = 0);
std::string email_retry_text(size_t retried, size_t not_reached = 0);
// Its tooltip: whom it sends to, and that no one the run reached is written to again.
const char* retry_tooltip(size_t retried, size_t not_reached);

}  // namespace ostrel::gui::ui::statusbar
