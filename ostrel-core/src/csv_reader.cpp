/*
 * Reads CSV text through libcsv, passing it in 1 MiB pieces with two callbacks that share a
 * ParseState: on_field collects the fields of a record, and on_record_end checks them as UTF-8,
 * counts the record and hands it to the caller. Errors met inside a callback are stored rather
 * than thrown, since libcsv is C code, and the later callbacks see the stored error and do
 * nothing. csv_fini then closes a last record that has no line ending.
 */
#include "core/csv_reader.h"

#include <csv.h>

#include <exception>
#include <optional>

#include <fmt/format.h>

#include "core/text_lines.h"
#include "core/utf8.h"

namespace ostrel::core {
namespace {

constexpr size_t kChunk = 1 << 20;

struct ParseState {
  const std::function<void(std::vector<std::string>&)>& on_record;
  std::vector<std::string> fields;
  size_t records = 0;
  std::optional<Error> error;
};

void on_field(void* data, size_t len, void* user) {
  auto& st = *static_cast<ParseState*>(user);
  if (st.error) return;
  // libcsv may pass null data for an empty field; it becomes an empty string.
  st.fields.emplace_back(data ? static_cast<const char*>(data) : "", len);
}

void on_record_end(int, void* user) {
  auto& st = *static_cast<ParseState*>(user);
  if (st.error) return;
  // Records are numbered from 1, and the failing record is counted, so the error names its own
  // number.
  ++st.records;
  for (const auto& f : st.fields) {
    if (!is_valid_utf8(f)) {
      st.error = make_error(fmt::format("запись {}: {}", st.records, kNotUtf8));
      return;
    }
  }
  try {
    st.on_record(st.fields);
  } catch (const std::exception& e) {  // nothing may unwind through libcsv
    st.error = make_error(e.what());
    return;
  }
  // The fields are cleared only after the handler, which may have moved their contents out.
  st.fields.clear();
}

// Frees the parser however the reading ends.
struct Parser {
  csv_parser p{};
  bool ready = false;
  ~Parser() {
    if (ready) csv_free(&p);
  }
};

}  // namespace

Status read_csv_records(std::string_view text, const std::function<void(std::vector<std::string>&)>& on_record) {
  Parser parser;
  if (csv_init(&parser.p, 0) != 0) return make_error(csv_strerror(CSV_ENOMEM));
  parser.ready = true;

  ParseState st{on_record, {}, 0, std::nullopt};
  // An error stops the loop only at the next piece; the rest of the current piece still goes
  // through the callbacks, which return at once.
  for (size_t pos = 0; pos < text.size() && !st.error; pos += kChunk) {
    const std::string_view chunk = text.substr(pos, kChunk);
    if (csv_parse(&parser.p, chunk.data(), chunk.size(), on_field, on_record_end, &st) != chunk.size()) {
      return make_error(csv_strerror(csv_error(&parser.p)));
    }
  }
  // Skipped after an error, so no half-read last record reaches the handler.
  if (!st.error && csv_fini(&parser.p, on_field, on_record_end, &st) != 0) {
    return make_error(csv_strerror(csv_error(&parser.p)));
  }
  if (st.error) return std::move(*st.error);
  return {};
}

}  // namespace ostrel::core
