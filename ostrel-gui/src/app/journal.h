// The journal of runs: what a journal line says about a recipient and the progress, and the
// day's journal file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/choices.h"
#include "core/time_format.h"

namespace ostrel::gui::app {

// A recipient named by a messenger journal line and the status the line gives it.
struct JournalRecipient {
  std::string recipient;  // trimmed, never empty
  RecipientStatus status;
  bool operator==(const JournalRecipient&) const = default;
};

// "Отправлено…" and "Проверка OK…": the text after the last ": " (Sent); "Отказ …": the
// text before the first ":" (Failed); "[…] …": the text after the first "] " (InProgress).
std::optional<JournalRecipient> journal_recipient(std::string_view line);

struct JournalProgress {
  uint64_t current = 0;
  uint64_t total = 0;
  bool operator==(const JournalProgress&) const = default;
};

enum class JournalOutcome { Sent, Failed, Skipped };

// What a messenger run's outcome line says of its recipient: sent ("Отправлено: …",
// "Проверка OK…"), failed ("Отказ …") or skipped for the exclusion list. Other lines say nothing.
std::optional<JournalOutcome> journal_outcome(std::string_view line);

// A line beginning with "[n/m]": n and m as unsigned decimal numbers.
std::optional<JournalProgress> journal_progress(std::string_view line);

// data_dir/Logs/LOG_{%m-%d-%y}.txt for the local date of `time`.
std::filesystem::path journal_file_path(const std::filesystem::path& data_dir, core::SystemTime time);

// "{%H:%M:%S} : {line}\n"
std::string journal_file_line(core::SystemTime time, std::string_view line);

}  // namespace ostrel::gui::app
