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

// Seconds one recipient takes, for the time-left estimate.
float messenger_seconds_each(bool random_pause, uint32_t pause_min, uint32_t pause_max);
float email_seconds_each(uint32_t pause_min, uint32_t pause_max);

// " · осталось ~{} мин", " · осталось ~{} с" or nothing.
std::string time_left_text(uint64_t done, uint64_t total, float seconds_each);
// "Отправка {} из {}…" with the time left; "Отправка…" while the total is not known (0).
std::string progress_text(uint64_t done, uint64_t total, float seconds_each);
// Ends a text the bar shortened (the whole one is then in the column's tooltip).
inline constexpr std::string_view kShortenedMark = " …";
// The whole text, then shorter ones that keep every figure (the position and the time left)
// and give up words: marked as shortened.
std::vector<std::string> progress_texts(uint64_t done, uint64_t total, float seconds_each);

// A finished run's figures, one count per outcome (core::RunCounts): the bar shows each apart,
// and only `failed` is called an error.
struct DoneFigures {
  uint64_t delivered = 0;
  uint64_t failed = 0;       // not sent
  uint64_t unconfirmed = 0;  // may have gone: never retried
  uint64_t not_reached = 0;  // the run ended before them
  uint64_t skipped = 0;      // left out: the exclusion file, a repeat, a seller already written to
};
// The recipients a messenger or Avito run has handled: delivered, failed, unconfirmed and
// skipped, never those it did not reach; while it goes, at least all before the one its last
// "[n/m]" line began (every mode reports these).
uint64_t messenger_done(const DoneFigures& figures, uint64_t current, bool running);
// "Готово · {} доставлено", with " · {} с ошибкой", " · {} не подтверждено" and
// " · до {} не дошла очередь" for the counts that are not 0.
std::string messenger_done_text(const DoneFigures& figures);
// "Готово · {} обработано" (letters done), then the same parts.
std::string email_done_text(uint64_t done, const DoneFigures& figures);
// The texts after a run, the whole one first, then the shorter ones a narrow bar falls back
// to, each keeping every figure and marked as shortened: without "Готово · ", with short
// words, with signs.
std::vector<std::string> messenger_done_texts(const DoneFigures& figures);
std::vector<std::string> email_done_texts(uint64_t done, const DoneFigures& figures);
// What a bar too short for every figure falls back to: the signs with the last figures left
// out whole, one by one, down to the first (a figure is never cut); marked as shortened.
std::vector<std::string> messenger_fewer_figures(const DoneFigures& figures);
std::vector<std::string> email_fewer_figures(uint64_t done, const DoneFigures& figures);
// What the column's tooltip adds after a run: the recipients left out, or nothing.
std::string skipped_line(uint64_t skipped);
// The same for a campaign, whose only letters left out are repeats of an address.
std::string email_skipped_line(uint64_t skipped);
// A finished campaign's letters neither done nor not reached: the repeats it skipped (they get
// no status of their own).
uint64_t email_skipped(uint64_t done, uint64_t total, uint64_t not_reached);
// The progress column shows while running, and after a run while both counters are non-zero.
bool progress_visible(bool running, uint64_t total, uint64_t current);
// The progress track's narrowest and widest.
inline constexpr float kProgressMinWidth = 120, kProgressMaxWidth = 420;
// The width of the progress track: the room the column has, in 120..420.
float progress_width(float room);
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
// The label a short row takes last, in the fewest words that still say whom it sends to:
// "Повторить · {}" (failed only), "Дослать · {}" (not reached only), "Повт. и досл. · {}" (both).
std::string retry_short_text(size_t retried, size_t not_reached);
// Its tooltip: whom it sends to, and that no one the run reached is written to again.
const char* retry_tooltip(size_t retried, size_t not_reached);
// The e-mail retry's, in addresses.
const char* email_retry_tooltip(size_t retried, size_t not_reached);

}  // namespace ostrel::gui::ui::statusbar
