#include "core/email_list.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>

#include <fmt/format.h>

#include "core/allocation_guard.h"
#include "core/ascii.h"
#include "core/context_texts.h"
#include "core/csv_reader.h"
#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/list_sheet.h"
#include "core/text_lines.h"
#include "core/unicode_text.h"
#include "core/utf8.h"

namespace ostrel::core {
namespace {

constexpr const char* kCsvRecord = "строка csv";
constexpr const char* kSaveAsUtf8 = "сохраните его в Excel как «CSV UTF-8 (разделитель — запятая)»";

// A text in UTF-16 (what Excel's "Текст Юникод" writes): a byte-order mark of its own, or the
// zero bytes no CSV text holds.
bool looks_like_utf16(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return true;
  return bytes.substr(0, 4096).find('\0') != std::string_view::npos;
}

// The text the user sees over a CSV reader's error: what is wrong with the file and what to do.
std::string csv_record_text(const Error& reader_error) {
  if (reader_error.cause().ends_with(kNotUtf8)) {
    return fmt::format("{}: файл не в кодировке UTF-8 (похоже на windows-1251) — {}", kCsvRecord, kSaveAsUtf8);
  }
  return fmt::format("{}: это не похоже на таблицу адресов — проверьте, что выбран нужный файл", kCsvRecord);
}

// Parts of a header that mark the address column.
constexpr std::array<std::string_view, 6> kAddressHeaderMarks = {"email", "e-mail", "mail", "почта", "емейл", "адрес"};

bool has_white_space(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {  // ASCII white space: tab to carriage return, and the blank
      if (c == ' ' || (c >= '\t' && c <= '\r')) return true;
      ++i;
      continue;
    }
    if (is_unicode_white_space(decode_next(text, i))) return true;
  }
  return false;
}

// One non-empty cell of a table row, trimmed: its column from 0, its text, and the number of
// that text among the workbook's shared strings when the cell is one of them unchanged.
struct TableCell {
  size_t col = 0;
  std::string text;
  uint32_t shared = RowCells::Present::kNotShared;
};
// The non-empty cells of one table row, left to right.
using TableRow = std::vector<TableCell>;

// Turns the rows of a table into recipients: header detection on the first row, then one
// recipient per row with a valid address. Rows come sparse, so a far column costs one cell.
class EmailTable {
 public:
  void add_row(TableRow& cells) {
    // A row of empty cells carries nothing, and as the first row it would hide the header.
    if (cells.empty()) return;
    if (!started_) {
      started_ = true;
      if (!detect_header(cells)) return;
    }
    add_data_row(cells);
  }

  // The list, its addresses among `shared` (the workbook's shared strings) where the cells
  // named them there.
  LoadedEmails finish(TextStore shared = {}) && {
    if (adopted_) recipients_.adopt_texts(std::move(shared));
    return dedup_and_count(std::move(recipients_), looked_at_);
  }
  // Room for at most `rows` recipients whose own addresses take at most `bytes`, made once.
  void reserve(size_t rows, size_t bytes) { recipients_.reserve(rows, bytes); }

 private:
  // Picks the address column. False when the row is a header, true when it is data.
  bool detect_header(const TableRow& cells) {
    for (const TableCell& cell : cells) {
      if (is_valid_email(clean_email_address(cell.text))) {
        address_col_ = cell.col;
        return true;
      }
    }
    headers_.resize(cells.back().col + 1);
    for (const TableCell& cell : cells) headers_[cell.col] = to_lower_unicode(cell.text);
    for (size_t i = 0; i < headers_.size(); ++i) {
      for (auto mark : kAddressHeaderMarks) {
        if (headers_[i].find(mark) != std::string::npos) {
          address_col_ = i;
          return false;
        }
      }
    }
    address_col_ = 0;
    return false;
  }

  void add_data_row(TableRow& cells) {
    const auto address =
        std::find_if(cells.begin(), cells.end(), [&](const TableCell& c) { return c.col == address_col_; });
    if (address == cells.end()) return;
    std::string email = clean_email_address(address->text);
    if (email.empty()) return;
    ++looked_at_;
    if (!is_valid_email(email)) return;
    entries_.clear();
    unnamed_.clear();
    unnamed_.reserve(cells.size());  // the entries point into it
    for (const TableCell& cell : cells) {
      if (cell.col == address_col_) continue;
      if (cell.col < headers_.size() && !headers_[cell.col].empty()) {
        entries_.emplace_back(headers_[cell.col], cell.text);
      } else {
        entries_.emplace_back(unnamed_.emplace_back(fmt::format("col{}", cell.col + 1)), cell.text);
      }
    }
    RecipientFields fields = RecipientFields::from_entries(entries_);
    if (address->shared != RowCells::Present::kNotShared && email.size() == address->text.size()) {
      // Named by its number: the workbook's copy becomes the list's, none is made here.
      recipients_.push_back_adopted(address->shared, std::move(fields));
      adopted_ = true;
    } else {
      recipients_.push_back(email, std::move(fields));
    }
  }

  bool started_ = false;
  std::vector<std::string> headers_;
  size_t address_col_ = 0;
  EmailRecipients recipients_;
  bool adopted_ = false;
  size_t looked_at_ = 0;
  // The current row's fields, and the names of its columns without a header.
  std::vector<RecipientFields::Entry> entries_;
  std::vector<std::string> unnamed_;
};

Result<LoadedEmails> load_emails_csv(const std::filesystem::path& path) {
  auto bytes = read_file_bytes(path);
  if (!bytes.ok()) return std::move(bytes).error().context(fmt::format(ctx::kCsv, path_display(path)));
  if (looks_like_utf16(*bytes)) {
    return make_error("файл в кодировке UTF-16")
        .context(fmt::format("{}: файл в кодировке UTF-16 («Текст Юникод»), а не UTF-8 — {}", kCsvRecord, kSaveAsUtf8));
  }
  const std::string_view text = strip_utf8_bom(*bytes);
  EmailTable table;
  bool after_cr = false;
  table.reserve(count_line_ends(text, after_cr) + 1, text.size());
  TableRow row;
  auto read = read_csv_records(text, csv_separator(text), [&](std::vector<std::string>& fields) {
    row.clear();
    for (size_t i = 0; i < fields.size(); ++i) {
      if (std::string cell = trim_unicode(fields[i]); !cell.empty()) row.push_back({i, std::move(cell)});
    }
    table.add_row(row);
  });
  if (!read.ok()) {
    std::string text_shown = csv_record_text(read.error());
    return std::move(read).error().context(std::move(text_shown));
  }
  return std::move(table).finish();
}

Result<LoadedEmails> load_emails_xlsx(const std::filesystem::path& path) {
  EmailTable table;
  TableRow row;
  TextStore shared;
  // Rows go into the list as they are read, the addresses the workbook shares by their number;
  // the workbook is let go, its shared strings kept as the list's, before the repeats are dropped.
  OSTREL_TRY_STATUS(stream_list_sheet(
      path, [&](size_t rows) { table.reserve(rows, 0); },
      [&](uint32_t, const RowCells& cells) {
        row.clear();
        for (const RowCells::Present& cell : cells.present()) {
          std::string text = cell_to_string(cell.value);
          if (text.empty()) continue;
          // Trimming only takes from the ends: the same length is the same text.
          const bool unchanged = cell.value.kind == CellValue::Kind::Text && text.size() == cell.value.text.size();
          row.push_back({cell.col, std::move(text), unchanged ? cell.shared : RowCells::Present::kNotShared});
        }
        table.add_row(row);
      },
      &shared));
  return std::move(table).finish(std::move(shared));
}

std::string lower_extension(const std::filesystem::path& path) {
  std::string ext = path_to_utf8(path.extension());
  if (!ext.empty()) ext.erase(0, 1);
  return to_lower_unicode(ext);
}

}  // namespace

std::string clean_email_address(std::string_view text) { return trim_unicode(remove_format_chars(text)); }

bool is_valid_email(std::string_view text) {
  const std::string t = trim_unicode(text);
  if (t.size() < 5 || t.size() > 254) return false;
  if (has_white_space(t)) return false;

  const size_t at = t.find('@');
  if (at == std::string::npos || at == 0 || t.find('@', at + 1) != std::string::npos) return false;

  const std::string_view domain = std::string_view(t).substr(at + 1);
  if (domain.size() < 3 || domain.find('.') == std::string_view::npos) return false;
  if (domain.front() == '.' || domain.back() == '.' || domain.find("..") != std::string_view::npos) return false;

  const std::string_view last_label = domain.substr(domain.rfind('.') + 1);
  if (last_label.size() < 2) return false;
  for (char c : last_label) {
    if (!is_ascii_letter(c)) return false;
  }
  return true;
}

LoadedEmails dedup_and_count(EmailRecipients recipients, size_t looked_at) {
  recipients.drop_repeats();
  LoadedEmails out;
  out.recipients = std::move(recipients);
  out.skipped = looked_at > out.recipients.size() ? looked_at - out.recipients.size() : 0;
  return out;
}

Result<LoadedEmails> load_emails_auto(const std::filesystem::path& path) {
  if (lower_extension(path) == "txt") return load_emails_txt(path);
  return load_emails_table(path);
}

Result<LoadedEmails> load_emails_txt(const std::filesystem::path& path) {
  return guard_allocation(path, [&]() -> Result<LoadedEmails> {
    const std::string where = fmt::format(ctx::kCannotRead, path_display(path));
    // Read line by line, not whole: the list, not the file, is what stays in memory. A first
    // pass counts the lines, so the list is made once at its size.
    std::error_code ec;
    std::ifstream in;
    if (!std::filesystem::is_directory(path, ec)) in.open(path, std::ios::binary);
    if (!in) {
      auto bytes = read_file_bytes(path);
      return (bytes.ok() ? make_error("cannot open file") : std::move(bytes).error()).context(where);
    }
    size_t lines = 1;
    {
      std::vector<char> chunk(size_t{1} << 16);
      bool after_cr = false;
      while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
        lines += count_line_ends(std::string_view(chunk.data(), static_cast<size_t>(in.gcount())), after_cr);
      }
      if (in.bad()) return make_error("read error").context(where);
      in.clear();
      in.seekg(0);
    }

    EmailRecipients list;
    std::error_code size_ec;
    const auto file_bytes = std::filesystem::file_size(path, size_ec);
    list.reserve(lines, size_ec ? 0 : static_cast<size_t>(file_bytes));
    size_t looked_at = 0;
    std::string line;
    StreamLineReader reader(in);
    for (bool first = true; reader.next(line); first = false) {
      const std::string_view text = first ? strip_utf8_bom(line) : std::string_view(line);
      if (!is_valid_utf8(text)) return make_error(kNotUtf8).context(where);
      std::string address = clean_email_address(text);
      if (address.empty()) continue;
      ++looked_at;
      if (is_valid_email(address)) list.push_back(address);
    }
    if (in.bad()) return make_error("read error").context(where);
    return dedup_and_count(std::move(list), looked_at);
  });
}

Result<LoadedEmails> load_emails_table(const std::filesystem::path& path) {
  return guard_allocation(path, [&]() -> Result<LoadedEmails> {
    const std::string ext = lower_extension(path);
    if (ext == "xlsx" || ext == "xlsm") return load_emails_xlsx(path);
    return load_emails_csv(path);
  });
}

}  // namespace ostrel::core
