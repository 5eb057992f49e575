/*
 * Reads run journal lines back into structure and names the journal files. A line's prefix decides
 * which recipient it concerns and in what state, whether it counts as sent, failed or skipped, and
 * what "[current/total]" progress it shows. Files are named per local day in the logs folder, and
 * each line is stamped with the local time.
 */
#include "app/journal.h"

#include <fmt/format.h>

#include "core/decimal_text.h"
#include "core/paths.h"
#include "core/record_outcome.h"
#include "core/unicode_text.h"

namespace ostrel::gui::app {
namespace {

// The part after the last ": " of the text, or the whole text.
std::string_view after_last_colon_blank(std::string_view text) {
  // For example, "a: b: c" gives "c"; text with no ": " is returned whole.
  const size_t at = text.rfind(": ");
  return at == std::string_view::npos ? text : text.substr(at + 2);
}

// Maps a line prefix to the raw recipient text and its state, for example "Отправлено: +7999"
// gives "+7999" as Sent and "[3/10] +7999" gives it as InProgress.
std::optional<std::pair<std::string_view, RecipientStatus>> candidate_of(std::string_view line) {
  constexpr std::string_view kSent = "Отправлено";
  constexpr std::string_view kChecked = "Проверка OK";
  constexpr std::string_view kRefused = "Отказ ";
  // After the prefix, only the part past the last ": " is kept, so extra words before the
  // recipient are dropped.
  if (line.starts_with(kSent)) return {{after_last_colon_blank(line.substr(kSent.size())), RecipientStatus::Sent}};
  if (line.starts_with(kChecked))
    return {{after_last_colon_blank(line.substr(kChecked.size())), RecipientStatus::Sent}};
  if (line.starts_with(kRefused)) {
    const std::string_view rest = line.substr(kRefused.size());
    // For a refusal the recipient runs up to the first colon, for example "Отказ +7999: ошибка"
    // gives "+7999", or the whole rest if there is no colon.
    return {{rest.substr(0, rest.find(':')), RecipientStatus::Failed}};
  }
  if (line.starts_with("[")) {
    const size_t close = line.find("] ");
    // A bracket without "] " after it names no recipient.
    if (close == std::string_view::npos) return std::nullopt;
    return {{line.substr(close + 2), RecipientStatus::InProgress}};
  }
  return std::nullopt;
}

}  // namespace

std::optional<JournalRecipient> journal_recipient(std::string_view line) {
  const auto candidate = candidate_of(line);
  if (!candidate) return std::nullopt;
  std::string recipient = core::trim_unicode(candidate->first);
  // A candidate that is blank once trimmed is not a recipient.
  if (recipient.empty()) return std::nullopt;
  return JournalRecipient{std::move(recipient), candidate->second};
}

std::optional<JournalOutcome> journal_outcome(std::string_view line) {
  // Unlike candidate_of, sent here requires "Отправлено: " with the colon and blank.
  if (line.starts_with("Отправлено: ") || line.starts_with("Проверка OK")) return JournalOutcome::Sent;
  if (line.starts_with("Отказ ")) return JournalOutcome::Failed;
  if (line.starts_with("Пропуск ") && line.ends_with("(в списке исключений)")) return JournalOutcome::Skipped;
  // A skip counts only when it is for the exclusion list or carries the repeat mark followed by ":
  // " inside parentheses.
  if (line.starts_with("Пропуск ") && line.find(" (" + std::string(core::kRepeatMark) + ": ") != std::string_view::npos)
    return JournalOutcome::Skipped;
  return std::nullopt;
}

std::optional<JournalProgress> journal_progress(std::string_view line) {
  if (!line.starts_with("[")) return std::nullopt;
  // The search starts after the opening bracket.
  const size_t close = line.find(']', 1);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view inside = line.substr(1, close - 1);
  const size_t slash = inside.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  // Both sides of the slash must parse as unsigned decimals: "[3/10] x" gives {3, 10}, while
  // "[a/10]" or "[3]" give none.
  const auto current = core::parse_unsigned_decimal<uint64_t>(inside.substr(0, slash));
  const auto total = core::parse_unsigned_decimal<uint64_t>(inside.substr(slash + 1));
  if (!current || !total) return std::nullopt;
  return JournalProgress{*current, *total};
}

std::filesystem::path journal_file_path(const std::filesystem::path& data_dir, core::SystemTime time) {
  // One file per local day, named by month, day and two-digit year, so every line of one day goes
  // to the same file.
  return data_dir / core::kLogsDir / fmt::format("LOG_{}.txt", core::format_local_time(time, "%m-%d-%y"));
}

std::string journal_file_line(core::SystemTime time, std::string_view line) {
  // Each line gets the local time of day as a prefix and a newline at the end.
  return fmt::format("{} : {}\n", core::format_local_time(time, "%H:%M:%S"), line);
}

}  // namespace ostrel::gui::app
