#include "core/email_list.h"

#include <array>
#include <unordered_set>

#include <fmt/format.h>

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

bool is_blank_row(const std::vector<std::string>& cells) {
  for (const auto& c : cells) {
    if (!c.empty()) return false;
  }
  return true;
}

// Turns the rows of a table, cells already trimmed, into recipients: header detection on the
// first row, then one recipient per row with a valid address.
class EmailTable {
 public:
  void add_row(std::vector<std::string>& cells) {
    // A row of empty cells carries nothing, and as the first row it would hide the header.
    if (is_blank_row(cells)) return;
    if (!started_) {
      started_ = true;
      if (!detect_header(cells)) return;
    }
    add_data_row(cells);
  }

  LoadedEmails finish() && { return dedup_and_count(std::move(recipients_), looked_at_); }

 private:
  // Picks the address column. False when the row is a header, true when it is data.
  bool detect_header(const std::vector<std::string>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
      if (is_valid_email(cells[i])) {
        address_col_ = i;
        return true;
      }
    }
    headers_.reserve(cells.size());
    for (const auto& c : cells) headers_.push_back(to_lower_unicode(c));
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

  void add_data_row(std::vector<std::string>& cells) {
    if (address_col_ >= cells.size() || cells[address_col_].empty()) return;
    ++looked_at_;
    if (!is_valid_email(cells[address_col_])) return;
    EmailRecipient r;
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i == address_col_ || cells[i].empty()) continue;
      std::string key = i < headers_.size() && !headers_[i].empty() ? headers_[i] : fmt::format("col{}", i + 1);
      r.fields[std::move(key)] = std::move(cells[i]);
    }
    r.email = std::move(cells[address_col_]);
    recipients_.push_back(std::move(r));
  }

  bool started_ = false;
  std::vector<std::string> headers_;
  size_t address_col_ = 0;
  std::vector<EmailRecipient> recipients_;
  size_t looked_at_ = 0;
};

Result<LoadedEmails> load_emails_csv(const std::filesystem::path& path) {
  auto bytes = read_file_bytes(path);
  if (!bytes.ok()) return std::move(bytes).error().context(fmt::format(ctx::kCsv, path_display(path)));
  const std::string_view text = strip_utf8_bom(*bytes);
  EmailTable table;
  auto read = read_csv_records(text, csv_separator(text), [&](std::vector<std::string>& fields) {
    for (auto& f : fields) f = trim_unicode(f);
    table.add_row(fields);
  });
  if (!read.ok()) return std::move(read).error().context(kCsvRecord);
  return std::move(table).finish();
}

Result<LoadedEmails> load_emails_xlsx(const std::filesystem::path& path) {
  OSTREL_TRY(XlsxSheet sheet, open_list_sheet(path));
  EmailTable table;
  std::vector<std::string> texts;
  sheet.for_each_row([&](uint32_t, const RowCells& cells) {
    texts.clear();
    for (const auto& cell : cells) texts.push_back(cell_to_string(cell));
    table.add_row(texts);
  });
  return std::move(table).finish();
}

std::string lower_extension(const std::filesystem::path& path) {
  std::string ext = path_to_utf8(path.extension());
  if (!ext.empty()) ext.erase(0, 1);
  return to_lower_unicode(ext);
}

}  // namespace

EmailRecipient EmailRecipient::plain(std::string email) { return EmailRecipient{std::move(email), {}}; }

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

LoadedEmails dedup_and_count(std::vector<EmailRecipient> recipients, size_t looked_at) {
  LoadedEmails out;
  std::unordered_set<std::string> seen;
  seen.reserve(recipients.size());
  out.recipients.reserve(recipients.size());
  for (auto& r : recipients) {
    if (seen.insert(to_lower_unicode(r.email)).second) out.recipients.push_back(std::move(r));
  }
  out.skipped = looked_at > out.recipients.size() ? looked_at - out.recipients.size() : 0;
  return out;
}

Result<LoadedEmails> load_emails_auto(const std::filesystem::path& path) {
  if (lower_extension(path) == "txt") return load_emails_txt(path);
  return load_emails_table(path);
}

Result<LoadedEmails> load_emails_txt(const std::filesystem::path& path) {
  const std::string where = fmt::format(ctx::kCannotRead, path_display(path));
  auto bytes = read_file_bytes(path);
  if (!bytes.ok()) return std::move(bytes).error().context(where);
  const std::string_view text = strip_utf8_bom(*bytes);
  if (!is_valid_utf8(text)) return make_error(kNotUtf8).context(where);

  std::vector<EmailRecipient> list;
  size_t looked_at = 0;
  LineReader lines(text);
  std::string_view line;
  while (lines.next(line)) {
    std::string address = trim_unicode(line);
    if (address.empty()) continue;
    ++looked_at;
    if (is_valid_email(address)) list.push_back(EmailRecipient::plain(std::move(address)));
  }
  return dedup_and_count(std::move(list), looked_at);
}

Result<LoadedEmails> load_emails_table(const std::filesystem::path& path) {
  const std::string ext = lower_extension(path);
  if (ext == "xlsx" || ext == "xlsm") return load_emails_xlsx(path);
  return load_emails_csv(path);
}

}  // namespace ostrel::core
