// The run history: history.json (messenger and Avito runs) and email_history.json, each a
// JSON array of entries, newest first, at most 100.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/messenger_kind.h"
#include "core/record_outcome.h"
#include "core/result.h"

namespace ostrel::gui::app_files {

inline constexpr size_t kHistoryLimit = 100;

struct HistoryEntry {
  std::string date;       // local time, "%d.%m.%Y %H:%M"
  std::string messenger;  // "WhatsApp", "Telegram", "Max"; "Email" in email_history.json
  uint64_t total = 0;
  uint64_t sent = 0;
  uint64_t failed = 0;      // not sent: errors only
  std::string report_path;  // empty when the run's report could not be written
  // Their own figures, none of them an error; files written before they were kept lack them (0).
  uint64_t unconfirmed = 0;  // may have gone
  uint64_t not_reached = 0;
  uint64_t skipped = 0;  // excluded, repeats, sellers already written to
  // The run the entry is of (its per-recipient lines' file name), so that a run is entered once
  // however often its end or the start after it is done again; empty: not known.
  std::string run = {};

  bool operator==(const HistoryEntry&) const = default;
};

// data folder/history.json and data folder/email_history.json.
std::filesystem::path history_path(const std::filesystem::path& data_dir);
std::filesystem::path email_history_path(const std::filesystem::path& data_dir);

// "WhatsApp", "Telegram", "Max".
std::string_view history_channel_label(core::MessengerKind messenger);
inline constexpr const char* kEmailHistoryLabel = "Email";

// An entry dated by the local clock at `when`.
HistoryEntry make_history_entry(std::chrono::system_clock::time_point when, std::string_view channel_label,
                                uint64_t total, uint64_t sent, uint64_t failed,
                                const std::filesystem::path& report_path);
// An entry of a run's counts: failed are the errors, the others keep figures of their own;
// no report path when the report was not written.
HistoryEntry make_history_entry(std::chrono::system_clock::time_point when, std::string_view channel_label,
                                const core::RunCounts& counts, const std::optional<std::filesystem::path>& report_path);

// A JSON array of entries, each with all six keys of the right type (the three figures of
// its own kinds are optional); anything else fails.
core::Result<std::vector<HistoryEntry>> parse_history(std::string_view json_text);
std::string history_to_json(const std::vector<HistoryEntry>& entries);

// The report an entry names, when it still is one the program wrote: an existing file inside
// data folder/Reports (links followed) ending in .xlsx, or in .txt for a run cut off before its
// workbook, whose entry names its list of sends that went. history.json can be edited by anyone,
// so nothing else is handed to the system's handler.
std::optional<std::filesystem::path> history_report_file(std::string_view report_path,
                                                         const std::filesystem::path& data_dir);
inline constexpr const char* kHistoryReportGone =
    "Отчёт этой рассылки больше не найден в папке Reports: файл удалён или перемещён.";
// An entry without a report path: the run's report could not be written.
inline constexpr const char* kHistoryReportNotWritten =
    "Отчёт этой рассылки не сохранён: файл отчёта не удалось записать.";
// An entry of a run cut off before its workbook names its list of sends that went.
inline constexpr const char* kHistorySentListGone =
    "Рассылка была прервана до отчёта, а её список отправленных больше не найден в папке Reports: файл удалён или "
    "перемещён.";
inline constexpr const char* kHistoryNoSentList =
    "Рассылка была прервана до отчёта, и ни одна её отправка не подтвердилась: списка отправленных нет.";
// What the history window says of an entry whose report history_report_file does not find.
const char* history_report_missing(const HistoryEntry& entry);

// The entries of the file; empty on any failure.
std::vector<HistoryEntry> load_history_file(const std::filesystem::path& path);

// Inserts the entry at the front of the file's list (at most kHistoryLimit kept) and writes
// the file through a temporary file and a rename; an entry of a run the list holds already is not
// added again. A file that exists but cannot be parsed is first kept beside it as <name>.bak. The
// error is the write's; callers may ignore it.
core::Status push_history_entry(const std::filesystem::path& path, HistoryEntry entry);

}  // namespace ostrel::gui::app_files
