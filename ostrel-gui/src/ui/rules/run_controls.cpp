/*
 * Pure computations behind the status bars: indicators from run and driver state, start-allowed
 * checks, and progress, finished-run and retry texts. The text lists run whole first, then shorter
 * forms each marked with kShortenedMark. They share the FigureWords tables and are built through
 * figure_parts and joined.
 */
#include "ui/rules/run_controls.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "app/retry_words.h"
#include "core/unicode_text.h"
#include "ui/rules/character_count.h"
#include "ui/rules/phone_input.h"

namespace ostrel::gui::ui::statusbar {

Indicator driver_indicator(bool bootstrap_running, std::string_view status) {
  // The bootstrap state wins over any status text: while it runs the dot is amber whatever the
  // last status said.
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
  // Template and wait-for-reply runs need only a workbook path; phone count and message are not
  // looked at.
  if (in.use_template || in.wait_for_reply) return !in.template_path.empty();
  return in.phone_count > 0 && (in.check_only || !core::is_blank_unicode(in.message));
}

bool email_start_allowed(bool account_ready, size_t address_count, std::string_view subject, std::string_view html) {
  return account_ready && address_count > 0 && !core::is_blank_unicode(subject) && !core::is_blank_unicode(html);
}

bool avito_start_allowed(std::string_view url, std::string_view message) {
  return !core::is_blank_unicode(url) && !core::is_blank_unicode(message);
}

uint64_t messenger_done(const DoneFigures& figures, uint64_t current, bool running) {
  const uint64_t handled = figures.delivered + figures.failed + figures.unconfirmed + figures.skipped;
  // A finished run's last "[n/m]" says how far the queue came, not who was handled.
  if (!running) return handled;
  // While running, the "[n/m]" index n means n − 1 recipients came before it, e.g. "[5/20]" gives
  // at least 4; current 0 is guarded so the subtraction cannot wrap.
  return std::max(handled, current == 0 ? 0 : current - 1);
}

float messenger_seconds_each(bool random_pause, uint32_t pause_min, uint32_t pause_max) {
  // Six seconds a recipient, plus the mean pause when pauses are random: min 10 and max 20 give 21
  // seconds.
  if (!random_pause) return 6.0f;
  return (static_cast<float>(pause_min) + static_cast<float>(pause_max)) * 0.5f + 6.0f;
}

float email_seconds_each(uint32_t pause_min, uint32_t pause_max) {
  // One second a letter plus the mean pause, e.g. pauses 2 and 4 give 4 seconds.
  return (static_cast<float>(pause_min) + static_cast<float>(pause_max)) * 0.5f + 1.0f;
}

std::string time_left_text(uint64_t done, uint64_t total, float seconds_each) {
  // A done count past the total is treated as nothing left, not as a wrapped subtraction.
  const uint64_t remaining = done >= total ? 0 : total - done;
  const float estimate = seconds_each * static_cast<float>(remaining);
  // Rounded up to whole minutes: 10 left at 21 s is 210 s, shown as "~4 мин"; 7 left at 4 s is 28
  // s, shown as "~28 с".
  if (estimate >= 60.0f) return fmt::format(" · осталось ~{} мин", static_cast<uint64_t>(std::ceil(estimate / 60.0f)));
  if (remaining > 0) return fmt::format(" · осталось ~{} с", static_cast<uint64_t>(std::ceil(estimate)));
  return {};
}

namespace {

// "{} из {}": the recipient being sent to, of the total.
std::string position(uint64_t done, uint64_t total) {
  // Shows the one being sent, done + 1, capped at the total, so 20 done of 20 reads "20 из 20".
  // max with 1 keeps the cap at least 1 for a total of 0.
  return fmt::format("{} из {}", std::min(done + 1, std::max<uint64_t>(total, 1)), total);
}

// "Отправка {} из {}…" without the time left.
std::string position_text(uint64_t done, uint64_t total) { return "Отправка " + position(done, total) + "…"; }

// One figure of a finished run in the words of each form: whole, short, a sign.
struct FigureWords {
  const char* whole;
  const char* short_form;
  const char* sign;
};
constexpr FigureWords kDelivered{"{} доставлено", "{} дост.", "✓ {}"};
constexpr FigureWords kProcessed{"{} обработано", "{} обраб.", "{} обр."};
constexpr FigureWords kFailed{"{} с ошибкой", "{} ошиб.", "✗ {}"};
constexpr FigureWords kUnconfirmed{"{} не подтверждено", "{} не подтв.", "? {}"};
constexpr FigureWords kNotReached{"до {} не дошла очередь", "{} не дошли", "→ {}"};

enum class Form : uint8_t { Whole, Short, Sign };

std::string figure(const FigureWords& words, Form form, uint64_t count) {
  const char* pattern = form == Form::Whole ? words.whole : form == Form::Short ? words.short_form : words.sign;
  // The patterns are chosen at run time, so fmt::runtime is needed; each one has exactly one "{}".
  return fmt::format(fmt::runtime(pattern), count);
}

// The first figure, then each of the others that is not 0.
std::vector<std::string> figure_parts(const FigureWords& first, uint64_t first_count, const DoneFigures& f, Form form) {
  // The first figure is always present, even when 0; skipped is never among the parts, since
  // skipped_line reports it apart.
  std::vector<std::string> parts{figure(first, form, first_count)};
  for (const auto& [words, count] :
       {std::pair{kFailed, f.failed}, std::pair{kUnconfirmed, f.unconfirmed}, std::pair{kNotReached, f.not_reached}})
    if (count != 0) parts.push_back(figure(words, form, count));
  return parts;
}

// The first `count` parts joined by " · ".
std::string joined(const std::vector<std::string>& parts, size_t count) {
  std::string text;
  for (size_t i = 0; i < count && i < parts.size(); ++i) text += (i == 0 ? "" : " · ") + parts[i];
  return text;
}

std::string figures(const FigureWords& first, uint64_t first_count, const DoneFigures& f, Form form) {
  const std::vector<std::string> parts = figure_parts(first, first_count, f, form);
  return joined(parts, parts.size());
}

std::vector<std::string> done_texts(const FigureWords& first, uint64_t first_count, const DoneFigures& f) {
  const std::string mark(kShortenedMark);
  // Four texts: whole with "Готово · ", then whole, short and sign forms without it, each ending
  // in the shortened mark.
  return {"Готово · " + figures(first, first_count, f, Form::Whole), figures(first, first_count, f, Form::Whole) + mark,
          figures(first, first_count, f, Form::Short) + mark, figures(first, first_count, f, Form::Sign) + mark};
}

// The signs with the last figures left out whole, one by one, down to the first.
std::vector<std::string> fewer_figures(const FigureWords& first, uint64_t first_count, const DoneFigures& f) {
  const std::vector<std::string> signs = figure_parts(first, first_count, f, Form::Sign);
  std::vector<std::string> texts;
  // parts has at least one element, so size − 1 cannot wrap. With one figure the list is empty;
  // with three it holds two signs, then one.
  for (size_t count = signs.size() - 1; count > 0; --count)
    texts.push_back(joined(signs, count) + std::string(kShortenedMark));
  return texts;
}

}  // namespace

// A run whose size is not known yet (an Avito run before its first listing): no count.
constexpr const char* kSendingWithoutCount = "Отправка…";

std::string progress_text(uint64_t done, uint64_t total, float seconds_each) {
  // A total of 0 means the size is not known yet, so no position or time left is shown.
  if (total == 0) return kSendingWithoutCount;
  return position_text(done, total) + time_left_text(done, total, seconds_each);
}

std::vector<std::string> progress_texts(uint64_t done, uint64_t total, float seconds_each) {
  if (total == 0) return {kSendingWithoutCount};
  const std::string at = position(done, total);
  const std::string mark(kShortenedMark);
  std::string time_left = time_left_text(done, total, seconds_each);
  // With no time left there are two texts: the whole one and the bare position marked as
  // shortened.
  if (time_left.empty()) return {position_text(done, total), at + mark};
  // " · осталось ~3 мин" -> " · ~3 мин"
  const std::string_view word = "осталось ";
  // Drops the word but keeps " · " and the figure, e.g. " · осталось ~3 мин" becomes " · ~3 мин".
  if (const size_t from = time_left.find(word); from != std::string::npos) time_left.erase(from, word.size());
  // Three texts from widest to narrowest: whole, position with short time left, position alone.
  return {progress_text(done, total, seconds_each), at + time_left + mark, at + mark};
}

// The first of the done texts is the whole one, the only one without the shortened mark.
std::string messenger_done_text(const DoneFigures& f) { return done_texts(kDelivered, f.delivered, f).front(); }

std::string email_done_text(uint64_t done, const DoneFigures& f) { return done_texts(kProcessed, done, f).front(); }

std::vector<std::string> messenger_done_texts(const DoneFigures& f) { return done_texts(kDelivered, f.delivered, f); }

std::vector<std::string> email_done_texts(uint64_t done, const DoneFigures& f) {
  return done_texts(kProcessed, done, f);
}

std::vector<std::string> messenger_fewer_figures(const DoneFigures& f) {
  return fewer_figures(kDelivered, f.delivered, f);
}

std::vector<std::string> email_fewer_figures(uint64_t done, const DoneFigures& f) {
  return fewer_figures(kProcessed, done, f);
}

std::string skipped_line(uint64_t skipped) {
  if (skipped == 0) return {};
  return fmt::format("Пропущено без отправки: {} (исключены, повторы, уже писали)", skipped);
}

std::string email_skipped_line(uint64_t skipped) {
  if (skipped == 0) return {};
  return fmt::format("Пропущено без отправки: {} (повторы адресов)", skipped);
}

uint64_t email_skipped(uint64_t done, uint64_t total, uint64_t not_reached) {
  const uint64_t accounted = done + not_reached;
  // Whatever is neither done nor not reached counts as skipped: total 10, done 7, not reached 2
  // gives 1; overcounting gives 0.
  return accounted >= total ? 0 : total - accounted;
}

bool progress_visible(bool running, uint64_t total, uint64_t current) {
  // After a run the column stays while the last run's total and current are both kept non-zero.
  return running || (total != 0 && current != 0);
}

float progress_width(float room) { return std::clamp(room, kProgressMinWidth, kProgressMaxWidth); }

float progress_fraction(uint64_t done, uint64_t total) {
  // The min keeps the fill at the full track when done exceeds the total.
  if (total == 0 || done == 0) return 0.0f;
  return std::min(1.0f, static_cast<float>(done) / static_cast<float>(total));
}

std::string messenger_summary(size_t phone_count, std::string_view message) {
  return fmt::format("{} {} · {} симв.", phone_count, recipients::plural_nomer(phone_count),
                     message::character_count(message));
}

std::string email_summary(size_t address_count) { return fmt::format("{} адрес.", address_count); }

namespace {

// Shared by both tooltips, since for not-reached recipients the words for phones and addresses are
// the same.
constexpr const char* kNotReachedOnlyTooltip =
    "Отправить только тем, до кого не дошла очередь; кому уже отправлено — не уйдёт";

}  // namespace

std::string messenger_retry_text(size_t retried, size_t not_reached) {
  return fmt::format("{} · {}", app::retry_control_words(false, retried, not_reached), retried);
}
std::string email_retry_text(size_t retried, size_t not_reached) {
  return fmt::format("{} · {}", app::retry_control_words(true, retried, not_reached), retried);
}
std::string retry_short_text(size_t retried, size_t not_reached) {
  if (not_reached == 0) return fmt::format("Повторить · {}", retried);
  // not_reached at least retried means everyone on the list was not reached, so only "Дослать"
  // applies.
  if (not_reached >= retried) return fmt::format("Дослать · {}", retried);
  return fmt::format("Повт. и досл. · {}", retried);
}
const char* retry_tooltip(size_t retried, size_t not_reached) {
  if (not_reached == 0) return "Отправить заново только номерам с ошибкой";
  if (not_reached >= retried) return kNotReachedOnlyTooltip;
  return "Отправить номерам с ошибкой и тем, до кого не дошла очередь; кому уже отправлено — не уйдёт";
}
const char* email_retry_tooltip(size_t retried, size_t not_reached) {
  if (not_reached == 0) return "Отправить заново только адресам с ошибкой";
  if (not_reached >= retried) return kNotReachedOnlyTooltip;
  return "Отправить адресам с ошибкой и тем, до кого не дошла очередь; кому уже отправлено — не уйдёт";
}

}  // namespace ostrel::gui::ui::statusbar
