#include "core/csv_reader.h"

#include <fmt/format.h>

#include "core/byte_size_text.h"
#include "core/text_lines.h"
#include "core/utf8.h"

namespace ostrel::core {
namespace {

bool is_line_end(char c) { return c == '\n' || c == '\r'; }

// Walks the records of CSV text one at a time.
class CsvScanner {
 public:
  CsvScanner(std::string_view text, char separator) : text_(text), sep_(separator) {}

  // A space or a tab that is not the separator.
  bool is_blank(char c) const { return (c == ' ' || c == '\t') && c != sep_; }

  // The next record's fields, or false at the end of the text or past a bound (see too_big()).
  bool next(std::vector<std::string>& fields) {
    fields.clear();
    while (pos_ < text_.size() && (is_blank(text_[pos_]) || is_line_end(text_[pos_]))) ++pos_;
    if (pos_ == text_.size()) return false;
    const size_t start = pos_;
    line_ += count_line_ends(text_.substr(counted_, start - counted_), after_cr_);
    counted_ = start;
    for (;;) {
      if (fields.size() == kMaxCsvFields) {
        too_big_ = fmt::format("больше {} полей", kMaxCsvFields);
        return false;
      }
      while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
      std::string& field = fields.emplace_back();
      if (pos_ < text_.size() && text_[pos_] == '"') {
        ++pos_;
        if (!read_quoted(field)) read_unquoted(field);
      } else {
        read_unquoted(field);
      }
      if (pos_ - start > kMaxCsvRecordBytes) {
        too_big_ = fmt::format("длиннее {}", byte_size_text(kMaxCsvRecordBytes));
        return false;
      }
      if (pos_ == text_.size()) return true;
      const char end = text_[pos_++];
      if (end != sep_) return true;  // a line end; the blank skip takes the LF of a CRLF
    }
  }

 private:
  // Reads past the opening quote up to the separator or line end after the closing quote
  // (left unread). False when the closing quote was stray: the field then goes on unquoted.
  bool read_quoted(std::string& field) {
    for (;;) {
      const size_t quote = text_.find('"', pos_);
      if (quote == std::string_view::npos) {  // unclosed: runs to the end
        field.append(text_.substr(pos_));
        pos_ = text_.size();
        return true;
      }
      field.append(text_.substr(pos_, quote - pos_));
      pos_ = quote + 1;
      if (pos_ < text_.size() && text_[pos_] == '"') {
        field.push_back('"');
        ++pos_;
        continue;
      }
      size_t after = pos_;
      while (after < text_.size() && is_blank(text_[after])) ++after;
      if (after == text_.size() || text_[after] == sep_ || is_line_end(text_[after])) {
        pos_ = after;
        return true;
      }
      return false;
    }
  }

  // Reads up to the separator or line end (left unread), dropping trailing spaces and tabs.
  void read_unquoted(std::string& field) {
    const size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != sep_ && !is_line_end(text_[pos_])) ++pos_;
    field.append(text_.substr(start, pos_ - start));
    while (!field.empty() && is_blank(field.back())) field.pop_back();
  }

  // What bound the last record passed; empty when none.
 public:
  const std::string& too_big() const { return too_big_; }
  // The line the last record began on, from 1.
  size_t line() const { return line_ + 1; }

 private:
  std::string_view text_;
  char sep_;
  std::string too_big_;
  size_t pos_ = 0;
  size_t line_ = 0;     // line ends before `counted_`
  size_t counted_ = 0;  // how far line ends were counted
  bool after_cr_ = false;
};

size_t first_record_fields(std::string_view text, char separator) {
  std::vector<std::string> fields;
  CsvScanner(text, separator).next(fields);
  return fields.size();
}

}  // namespace

char csv_separator(std::string_view text) {
  return first_record_fields(text, ',') == 1 && first_record_fields(text, ';') > 1 ? ';' : ',';
}

Status read_csv_records_by_line(std::string_view text, char separator,
                                const std::function<bool(std::vector<std::string>&, size_t line)>& on_record) {
  CsvScanner scanner(text, separator);
  std::vector<std::string> fields;
  size_t record = 1;
  for (; scanner.next(fields); ++record) {
    for (const auto& f : fields) {
      if (!is_valid_utf8(f)) return make_error(fmt::format("запись {}: {}", record, kNotUtf8));
    }
    if (!on_record(fields, scanner.line())) return {};
  }
  if (!scanner.too_big().empty()) return make_error(fmt::format("запись {}: {}", record, scanner.too_big()));
  return {};
}

Status read_csv_records(std::string_view text, char separator,
                        const std::function<void(std::vector<std::string>&)>& on_record) {
  return read_csv_records_by_line(text, separator, [&](std::vector<std::string>& fields, size_t) {
    on_record(fields);
    return true;
  });
}

}  // namespace ostrel::core
