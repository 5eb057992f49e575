// Template workbooks of messenger broadcasts (a phone, a message and a pause per row) and of
// the wait-for-reply mode (a phone, a greeting, a reply wait and a follow-up message per row),
// their example files, and the placeholders of message cells and e-mail texts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/recipient_fields.h"
#include "core/result.h"
#include "core/xlsx_reader.h"

namespace ostrel::core {

struct TemplateRow {
  std::string phone;        // column A, normalised
  std::string message;      // column B with its column placeholders filled; spintax left as written
  uint64_t pause_secs = 0;  // column C as a whole number of seconds; 0 when it is none

  bool operator==(const TemplateRow&) const = default;
};

struct WaitReplyRow {
  std::string phone;       // column A, normalised
  std::string greeting;    // column B with its column placeholders filled
  std::string message;     // column D with its column placeholders filled, sent after the answer
  uint64_t wait_secs = 0;  // column C, minutes (decimals with "," or "."), in seconds

  bool operator==(const WaitReplyRow&) const = default;
};

// The longest text a message cell may give once its placeholders are filled: far past any
// messenger's limit, and small enough that a workbook of placeholders cannot exhaust memory.
inline constexpr size_t kMaxFilledMessageBytes = size_t{4} << 20;

// A row left out of a template because its message grew past kMaxFilledMessageBytes.
struct SkippedTemplateRow {
  uint32_t row = 0;  // the sheet's row number, from 1
  std::string text;  // what happened, for the journal

  bool operator==(const SkippedTemplateRow&) const = default;
};

// The rows of the first worksheet's used range whose column A gives a phone number, in sheet
// order. Columns count from the range's first column. Errors: "шаблон {path}" over the
// reader's error, "лист" when there is no worksheet, "диапазон" over a sheet that cannot be read.
// A row whose message grows too long is left out and told in `skipped`; the others load.
Result<std::vector<TemplateRow>> load_template_rows(const std::filesystem::path& path, bool full_number_mode,
                                                    std::vector<SkippedTemplateRow>* skipped = nullptr);
Result<std::vector<WaitReplyRow>> load_wait_reply_template(const std::filesystem::path& path, bool full_number_mode,
                                                           std::vector<SkippedTemplateRow>* skipped = nullptr);

// Example workbooks for the user to copy (missing parent folders are created).
Status write_example_template(const std::filesystem::path& path);
Status write_example_wait_template(const std::filesystem::path& path);

// The trimmed text of cell `col` (from 0) of the row; empty past the row's end.
std::string cell_string(const RowCells& row, size_t col);

// Fills {{N}} (column N counted from 1; {{0}} is column A too) with the row's cells, left to
// right, never searching inserted text again; stops at the first placeholder that is not a
// number. Then "_name_" becomes column D and "_city_" column E.
std::string apply_placeholders(std::string_view text, const RowCells& row);
// The same, or nothing when the result would be longer than `max_bytes` (nothing larger is built).
std::optional<std::string> fill_placeholders(std::string_view text, const RowCells& row, size_t max_bytes);

// Fills {{email}} with the address and {{name}} with the recipient's value of that column
// (names trimmed and compared in lower case; no value gives an empty text).
std::string apply_named_placeholders(std::string_view text, std::string_view email, const RecipientFields& values);
// The same for HTML: the address and the values go in as text, with & < > " escaped.
std::string apply_named_placeholders_html(std::string_view text, std::string_view email, const RecipientFields& values);

// The text with & < > " written as the HTML entities, so markup in it shows as written.
std::string escape_html(std::string_view text);

// Column C of a broadcast template: digits with one optional leading "+"; anything else, and
// values past 64 bits, give 0.
uint64_t parse_pause_secs(std::string_view text);

// Column C of a wait-for-reply workbook: minutes as a decimal number ("," or "." as the point),
// in whole seconds (halves away from zero); negative and unreadable give 0, too large the
// largest value.
uint64_t parse_reply_wait_secs(std::string_view text);

}  // namespace ostrel::core
