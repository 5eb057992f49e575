/*
 * Reads an XLSX package held in memory. open_bytes opens the zip, follows the root relationships
 * to the workbook part, and parses that part with pugixml to list worksheets by relationship id
 * and read the date1904 flag. It then streams the shared strings part into a TextStore that the
 * workbook and every sheet share. Sheet parts go through stream_part, which feeds a SheetReader
 * first to the quick scanner and, if that scanner gives up, restarts the handler and feeds it to
 * expat. read_sheet keeps all cells in an XlsxSheet, which sorts and indexes them by row.
 * stream_rows surveys the sheet through a sink first, then, if the cells are in order, reads it
 * again and hands the caller one row at a time.
 */
#include "core/xlsx_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <system_error>

#include "core/byte_size_text.h"
#include "core/file_io.h"
#include "core/utf8.h"
#include "core/xml_quick_scan.h"
#include "core/xml_stream.h"

namespace ostrel::core {
namespace {

// Sheet bounds as counts. References count from 1, and stored indexes count from 0, so the largest
// stored row is kMaxRows - 1 and the largest column is kMaxCols - 1.
constexpr uint32_t kMaxRows = 1048576;
constexpr uint32_t kMaxCols = 16384;

// ---- XML helpers: elements are matched by local name, so any namespace prefix (and the
// strict namespace) reads the same.

const char* local_name(const char* qualified) {
  // Uses the last colon, so a name with no prefix comes back unchanged.
  const char* colon = std::strrchr(qualified, ':');
  return colon ? colon + 1 : qualified;
}

bool is_named(const pugi::xml_node& node, const char* local) {
  // Text, comment and other non-element nodes never match.
  return node.type() == pugi::node_element && std::strcmp(local_name(node.name()), local) == 0;
}

pugi::xml_node child_named(const pugi::xml_node& parent, const char* local) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
    if (is_named(c, local)) return c;
  }
  // Returns a null node when nothing matches. pugixml lets calls chain on a null node, so a
  // missing parent also just gives a null result.
  return {};
}

// Attribute by local name; "r:id" and "x:id" alike match "id" only when `prefixed` is set.
pugi::xml_attribute attribute_named(const pugi::xml_node& node, const char* local, bool prefixed = false) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* name = a.name();
    const char* bare = local_name(name);
    // bare != name holds exactly when the name had a prefix. With prefixed false, "id" finds only
    // a bare id attribute and never "r:id".
    if ((bare != name) == prefixed && std::strcmp(bare, local) == 0) return a;
  }
  return {};
}

int hex_value(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  // Returns -1 for any non-hex character, and callers treat that as "not an escape".
  return -1;
}

// Reads "_xHHHH_" at `i`; -1 when there is none.
long escape_at(const std::string& s, size_t i) {
  // The length test comes first, so positions i+1 through i+6 are only read when they exist. For
  // example, "_x0041_" gives 0x41.
  if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return -1;
  long v = 0;
  for (size_t k = i + 2; k < i + 6; ++k) {
    const int h = hex_value(s[k]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

// Spreadsheet strings escape characters XML cannot carry as "_xHHHH_" (UTF-16 code units;
// "_x005F_" is a literal "_"). Also repairs bytes that are not UTF-8.
void finish_text_in_place(std::string& s) {
  // If the text has no "_x", it cannot hold an escape, and the copy is skipped.
  if (s.find("_x") != std::string::npos) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
      const long unit = escape_at(s, i);
      if (unit < 0) {
        // A byte that does not start a well-formed escape is copied unchanged, so "_x12_" and
        // "_xZZZZ_" stay as written.
        out += s[i++];
        continue;
      }
      i += 7;
      char32_t cp = static_cast<char32_t>(unit);
      // A high surrogate joins with a low surrogate escape only when one follows at once. For
      // example, "_xD83D__xDE00_" gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        const long low = escape_at(s, i);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
          i += 7;
        }
      }
      append_utf8(out, cp);  // a lone surrogate becomes U+FFFD
    }
    s = std::move(out);
  }
  // Runs whether or not escapes were found, so every text that passes through here leaves as valid
  // UTF-8.
  if (!is_valid_utf8(s)) s = to_utf8_lossy(s);
}

// A copying form, for attribute values that are not owned strings.
std::string finish_text(std::string s) {
  finish_text_in_place(s);
  return s;
}

// Keeps the buffer next to the document that was parsed in place inside it, because pugixml's
// in-place parse points into that buffer. parse_xml hands the pair out in a unique_ptr so that the
// buffer's storage never moves.
struct XmlDoc {
  std::string buffer;  // parsed in place
  pugi::xml_document doc;
};

Result<std::unique_ptr<XmlDoc>> parse_xml(std::string bytes, const std::string& part) {
  auto x = std::make_unique<XmlDoc>();
  x->buffer = std::move(bytes);
  const pugi::xml_parse_result r = x->doc.load_buffer_inplace(x->buffer.data(), x->buffer.size(),
                                                              pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!r) {
    // The message names the part and the byte offset pugixml reports.
    return make_error(fmt::format("ошибка XML в {} (позиция {}): {}", part, r.offset, r.description()));
  }
  return x;
}

// ---- Part names and relationships.

std::string folder_of(const std::string& part) {
  const size_t slash = part.rfind('/');
  // The folder keeps its trailing slash: "xl/workbook.xml" gives "xl/", and a name with no slash
  // gives "".
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string rels_of(const std::string& part) {
  const size_t slash = part.rfind('/');
  // For example, "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the empty part "" gives
  // "_rels/.rels", which holds the package's root relationships.
  if (slash == std::string::npos) return "_rels/" + part + ".rels";
  return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

// The part a relationship target names: relative to the source's folder, or from the package
// root when it starts with "/"; "." and ".." segments resolved.
std::string resolve_target(const std::string& source_folder, std::string target) {
  for (char& ch : target) {
    // Backslashes become forward slashes, and anything after "#" is dropped before the path is
    // joined.
    if (ch == '\\') ch = '/';
  }
  const size_t hash = target.find('#');
  if (hash != std::string::npos) target.resize(hash);
  const std::string joined = !target.empty() && target.front() == '/' ? target : source_folder + target;
  std::vector<std::string> segments;
  size_t start = 0;
  // The condition uses <=, so the text after the last slash is still read as a segment. Empty and
  // "." segments vanish, and a ".." at the root is dropped. For example, folder "xl/" and target
  // "../docProps/app.xml" give "docProps/app.xml", and "/xl/styles.xml" gives "xl/styles.xml".
  while (start <= joined.size()) {
    size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string seg = joined.substr(start, end - start);
    if (seg == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!seg.empty() && seg != ".") {
      segments.push_back(seg);
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& seg : segments) {
    if (!out.empty()) out += '/';
    out += seg;
  }
  return out;
}

std::string percent_decoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Decodes only when two hex digits follow the "%"; a lone or malformed "%" is copied as is.
    // For example, "a%20b" gives "a b".
    if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// type is the relationship's Type URI; part is the target resolved to a package part name.
struct Relationship {
  std::string type;
  std::string part;
};

// The zip entry of a part, its name as written or percent-decoded; -1 when there is none.
long part_index(const ZipInMemory& zip, const std::string& part) {
  const long index = zip.find(part);
  // The name as written is tried first, so a part whose real name contains "%" is still found.
  return index >= 0 ? index : zip.find(percent_decoded(part));
}

Error no_part(const std::string& part) { return make_error(fmt::format("в книге нет части {}", part)); }

// Reads a part through the zip, with clear texts for the errors.
Result<std::string> read_part(const ZipInMemory& zip, const std::string& part) {
  const long index = part_index(zip, part);
  if (index < 0) return no_part(part);
  return zip.read(static_cast<size_t>(index));
}

bool has_part(const ZipInMemory& zip, const std::string& part) { return part_index(zip, part) >= 0; }

uint64_t declared_part_size(const ZipInMemory& zip, const std::string& part) {
  const long index = part_index(zip, part);
  // Gives 0 for a missing part. Callers use this value only to size reservations.
  return index < 0 ? 0 : zip.declared_size(static_cast<size_t>(index));
}

// Relationships of a part by id; an absent .rels file gives none.
Result<std::map<std::string, Relationship>> read_relationships(const ZipInMemory& zip, const std::string& source) {
  std::map<std::string, Relationship> out;
  const std::string rels = rels_of(source);
  // A part without a .rels file has no relationships, which is not an error.
  if (!has_part(zip, rels)) return out;
  OSTREL_TRY(std::string bytes, read_part(zip, rels));
  OSTREL_TRY(auto xml, parse_xml(std::move(bytes), rels));
  const std::string folder = folder_of(source);
  for (pugi::xml_node rel = xml->doc.document_element().first_child(); rel; rel = rel.next_sibling()) {
    if (!is_named(rel, "Relationship")) continue;
    // External targets are skipped because they name nothing inside the package.
    if (std::strcmp(attribute_named(rel, "TargetMode").value(), "External") == 0) continue;
    const std::string id = attribute_named(rel, "Id").value();
    Relationship r{attribute_named(rel, "Type").value(),
                   resolve_target(folder, attribute_named(rel, "Target").value())};
    // emplace does not overwrite, so when an Id repeats, the first entry is kept.
    out.emplace(id, std::move(r));
  }
  return out;
}

// ---- Cells.

// "B12" -> column 1, row 11. Column letters or row digits may be missing in broken files;
// those parts are left unset.
struct CellRef {
  std::optional<uint32_t> row;
  std::optional<uint32_t> col;
};

// For example, "$B$12" skips the "$" signs: B gives column 2, and 12 gives row 12. They are stored
// from 0 as column 1, row 11.
Result<CellRef> parse_ref(const char* text) {
  CellRef ref;
  const char* p = text;
  uint64_t col = 0;
  size_t letters = 0;
  while (*p == '$') ++p;
  while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
    const char up = static_cast<char>(*p >= 'a' ? *p - 'a' + 'A' : *p);
    col = col * 26 + static_cast<uint64_t>(up - 'A' + 1);
    // Both loops break before advancing, so a fourth letter or an eighth digit is left under p,
    // and the reference fails the end check below.
    if (++letters > 3) break;
    ++p;
  }
  while (*p == '$') ++p;
  uint64_t row = 0;
  size_t digits = 0;
  while (*p >= '0' && *p <= '9') {
    row = row * 10 + static_cast<uint64_t>(*p - '0');
    if (++digits > 7) break;
    ++p;
  }
  if (*p != '\0' || (letters == 0 && digits == 0)) {
    return make_error(fmt::format("неверная ссылка на ячейку: {}", text));
  }
  // A valid column with a row past the sheet gets the dedicated too-many-rows error. Every other
  // out-of-range value, such as "XFE1" (column 16385) or "A0", gets the general one.
  if (letters > 0 && col > 0 && col <= kMaxCols && digits > 0 && row > kMaxRows) return make_error(kSheetTooManyRows);
  if ((letters > 0 && (col == 0 || col > kMaxCols)) || (digits > 0 && (row == 0 || row > kMaxRows))) {
    return make_error(fmt::format("ячейка за пределами листа: {}", text));
  }
  if (letters > 0) ref.col = static_cast<uint32_t>(col - 1);
  if (digits > 0) ref.row = static_cast<uint32_t>(row - 1);
  return ref;
}

std::string_view trimmed_ascii(std::string_view s) {
  // Only ASCII space, tab, LF and CR are trimmed.
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::optional<double> parse_double(std::string_view s) {
  s = trimmed_ascii(s);
  // A leading "+" is removed here because std::from_chars does not accept it.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // Rejects trailing characters, values out of double range, and "inf" or "nan", which from_chars
  // would otherwise parse.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Counts days from 1970-01-01 in the proleptic Gregorian calendar. It counts years from March, so
// a leap day falls at the end of the year. For example, (1970, 1, 1) gives 0.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// An ISO 8601 date or time of a t="d" cell as the serial number spreadsheets use.
std::optional<double> iso_to_serial(std::string_view s, bool date1904) {
  s = trimmed_ascii(s);
  auto number = [&](size_t pos, size_t len) -> std::optional<int> {
    if (pos + len > s.size()) return std::nullopt;
    int v = 0;
    for (size_t i = pos; i < pos + len; ++i) {
      if (s[i] < '0' || s[i] > '9') return std::nullopt;
      v = v * 10 + (s[i] - '0');
    }
    return v;
  };
  double days = 0;
  size_t pos = 0;
  bool has_date = false;
  // A date needs the exact form yyyy-mm-dd in its first ten characters. Text without it is read as
  // a time only, for example "12:30" gives about 0.5208.
  if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
    const auto y = number(0, 4), m = number(5, 2), d = number(8, 2);
    if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1 || *d > 31) return std::nullopt;
    const int64_t day = days_from_civil(*y, static_cast<unsigned>(*m), static_cast<unsigned>(*d));
    if (date1904) {
      days = static_cast<double>(day - days_from_civil(1904, 1, 1));
    } else {
      // Serial 60 is the 29th of February 1900 that spreadsheets keep for compatibility.
      const int64_t serial = day - days_from_civil(1899, 12, 30);
      // For example, 1900-01-01 is 2 days past the base date and becomes serial 1, and 1900-02-28
      // becomes 59. From 1900-03-01 (61) on, the day count is used as is, so serial 60 is never
      // produced.
      days = static_cast<double>(serial < 61 ? serial - 1 : serial);
    }
    has_date = true;
    pos = 10;
    if (pos < s.size() && (s[pos] == 'T' || s[pos] == ' ')) ++pos;
  }
  if (pos < s.size()) {
    const auto h = number(pos, 2), mi = number(pos + 3, 2);
    // number(pos + 3, 2) succeeded, so s[pos + 2] lies inside the text. An hour of 24 is allowed.
    if (!h || !mi || s[pos + 2] != ':' || *h > 24 || *mi > 59) return std::nullopt;
    double secs = *h * 3600.0 + *mi * 60.0;
    pos += 5;
    if (pos < s.size() && s[pos] == ':') {
      size_t end = pos + 1;
      while (end < s.size() && ((s[end] >= '0' && s[end] <= '9') || s[end] == '.')) ++end;
      const auto sec = parse_double(s.substr(pos + 1, end - pos - 1));
      if (!sec) return std::nullopt;
      secs += *sec;
      pos = end;
    }
    const std::string_view zone = s.substr(pos);
    // A zone is checked for form only, as "Z" or "±hh:mm", and its offset does not change the
    // result.
    if (!zone.empty() && zone != "Z" && !(zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':')) {
      return std::nullopt;
    }
    // For example, "1900-03-01T12:00" gives 61.5.
    days += secs / 86400.0;
  } else if (!has_date) {
    return std::nullopt;
  }
  return days;
}

// The most text one cell or shared string may hold, in bytes. Excel keeps at most 32,767
// characters in a cell: some 100 KB of UTF-8, or 230 KB written as "_xHHHH_" escapes.
constexpr size_t kMaxCellTextBytes = size_t{1} << 20;
// The limit is named in the message as a byte size through byte_size_text.
std::string cell_text_too_long() {
  return fmt::format("текст длиннее {}, а Excel хранит в ячейке не больше 32 767 знаков — файл повреждён",
                     byte_size_text(kMaxCellTextBytes));
}

// "B7" for row 6, column 1 (both from 0).
std::string cell_name(uint32_t row, int64_t col) {
  std::string letters;
  // This is base 26 with no zero digit: column 25 gives "Z", and column 26 gives "AA".
  for (int64_t c = col + 1; c > 0; c = (c - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return fmt::format("{}{}", letters, row + 1);
}

// An ISO 8601 duration of a t="d" cell ("PT0H11M0.000S", "P1DT2H") in days, the serial number a
// time of day or a span has. Years and months have no length in days: those give nothing.
std::optional<double> iso_duration_days(std::string_view s) {
  s = trimmed_ascii(s);
  bool negative = false;
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  // A leading "-" negates the whole duration. "P" alone is rejected here, and "PT" is rejected
  // below because it holds no component.
  if (s.size() < 2 || s.front() != 'P') return std::nullopt;
  s.remove_prefix(1);
  double seconds = 0;
  bool in_time = false;
  bool any = false;
  while (!s.empty()) {
    if (s.front() == 'T') {
      if (in_time) return std::nullopt;
      in_time = true;
      s.remove_prefix(1);
      continue;
    }
    size_t end = 0;
    while (end < s.size() && ((s[end] >= '0' && s[end] <= '9') || s[end] == '.' || s[end] == ',')) ++end;
    // Each component needs digits followed by a unit letter. end == s.size() means a number with
    // nothing after it.
    if (end == 0 || end == s.size()) return std::nullopt;
    std::string digits(s.substr(0, end));
    // A comma is accepted as the decimal sign.
    std::replace(digits.begin(), digits.end(), ',', '.');
    const auto value = parse_double(digits);
    if (!value) return std::nullopt;
    const char unit = s[end];
    double scale = 0;
    // 'M' before 'T' means months, and no 'Y' case exists, so both fall to the rejecting else. For
    // example, "P1DT2H" gives 93600 seconds, about 1.0833 days, and "PT0H11M0.000S" gives 660
    // seconds, about 0.00764 days.
    if (!in_time && unit == 'W')
      scale = 7 * 86400.0;
    else if (!in_time && unit == 'D')
      scale = 86400.0;
    else if (in_time && unit == 'H')
      scale = 3600.0;
    else if (in_time && unit == 'M')
      scale = 60.0;
    else if (in_time && unit == 'S')
      scale = 1.0;
    else
      return std::nullopt;
    seconds += *value * scale;
    any = true;
    s.remove_prefix(end + 1);
  }
  if (!any) return std::nullopt;
  return (negative ? -seconds : seconds) / 86400.0;
}

// shared is held by reference, so the store must outlive every reader that uses this context.
struct SheetContext {
  const TextStore& shared;
  bool date1904;
};

using StoredCell = XlsxSheet::Cell;

// The value of one <c> from its type attribute, its <v> text and its inline string, into
// `cell`: shared strings by their number, other texts added to `own`. False when the cell
// holds no value.
Result<bool> cell_value(std::string_view type, bool has_v, std::string& raw, bool has_is, std::string& inline_text,
                        const SheetContext& ctx, TextStore& own, StoredCell& cell) {
  // Empty Text is treated as no value, but an empty Error code is still kept. The text is decoded
  // in place, so the caller's buffer changes.
  const auto own_text = [&](CellValue::Kind kind, std::string& text) {
    finish_text_in_place(text);
    if (kind == CellValue::Kind::Text && text.empty()) return false;
    cell.kind = kind;
    cell.text = own.add(text);
    return true;
  };
  const auto number = [&](CellValue::Kind kind, double value) {
    cell.kind = kind;
    cell.number = value;
    return true;
  };
  // An inline string wins when t is "inlineStr" or when only <is> is present. "inlineStr" without
  // <is> falls back to reading <v> as t="str".
  if (type == "inlineStr" || (!has_v && has_is)) {
    if (has_is) return own_text(CellValue::Kind::Text, inline_text);
    type = "str";
  }
  if (!has_v) return false;
  if (type == "s") {
    const std::string_view digits = trimmed_ascii(raw);
    if (digits.empty()) return false;  // <v/>: an empty cell, as other readers take it
    size_t index = 0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // A number that does not parse, has trailing characters, or lies past the store's end is an
    // error rather than an empty cell.
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || index >= ctx.shared.size()) {
      return make_error(fmt::format("нет общей строки с номером {}", raw));
    }
    // An empty shared string gives no value, matching the rule own_text applies to empty texts.
    if (ctx.shared.at(index).empty()) return false;
    cell.kind = CellValue::Kind::Text;
    cell.shared = true;
    cell.text = static_cast<uint32_t>(index);
    return true;
  }
  if (type == "b") {
    const std::string_view b = trimmed_ascii(raw);
    if (b == "1" || b == "true") return number(CellValue::Kind::Boolean, 1);
    if (b == "0" || b == "false") return number(CellValue::Kind::Boolean, 0);
    // A boolean written any other way is kept as its text.
    return own_text(CellValue::Kind::Text, raw);
  }
  if (type == "e") {
    std::string code(trimmed_ascii(raw));
    return own_text(CellValue::Kind::Error, code);
  }
  if (type == "d") {
    // An ISO date or time is tried first, then a duration, and only text that is neither stays
    // text.
    if (const auto serial = iso_to_serial(raw, ctx.date1904)) return number(CellValue::Kind::Number, *serial);
    if (const auto days = iso_duration_days(raw)) return number(CellValue::Kind::Number, *days);
    return own_text(CellValue::Kind::Text, raw);
  }
  if (type.empty() || type == "n") {
    // A t="n" or untyped value that is not a finite number falls through and becomes text.
    if (const auto value = parse_double(raw)) return number(CellValue::Kind::Number, *value);
  }
  // t="str" (a formula's text result, or plain text from some writers) and anything unknown.
  return own_text(CellValue::Kind::Text, raw);
}

// Elements the streaming readers care about, each recognised only in its place: a <t> counts
// only inside a string item or a rich-text run, so the <t> of a phonetic run <rPh> (a
// reading aid for East Asian text) is not part of the value.
enum class Tag : uint8_t { Other, Root, SheetData, Row, Cell, Value, InlineString, Item, Run, Text };

Tag text_tag(const char* local, Tag parent) {
  // <t> counts only directly inside <si>, <is> or <r>, so the <t> of <rPh> or any other wrapper is
  // ignored.
  if (std::strcmp(local, "t") == 0 && (parent == Tag::InlineString || parent == Tag::Item || parent == Tag::Run)) {
    return Tag::Text;
  }
  // A run is recognised only directly under a string item, so nested or phonetic content stays
  // Other.
  if (std::strcmp(local, "r") == 0 && (parent == Tag::InlineString || parent == Tag::Item)) return Tag::Run;
  return Tag::Other;
}

// Shared strings: the text of every <si>.
class SharedStringsReader : public XmlStreamHandler {
 public:
  // `xml_size` is the part's declared size, a bound on its text.
  SharedStringsReader(TextStore& out, uint64_t xml_size) : out_(out), xml_size_(xml_size) {}

  Status start(const char* local, const char** attrs) override {
    // stack_ mirrors the open elements, and each entry records what the element was recognised as.
    const Tag parent = stack_.empty() ? Tag::Other : stack_.back();
    Tag tag = Tag::Other;
    if (stack_.empty()) {
      tag = Tag::Root;
      const char* unique = xml_attribute(attrs, "uniqueCount");
      // uniqueCount and the declared size are only hints, capped at 1<<20 strings and 64 MiB, so a
      // wrong header cannot force a huge reservation.
      out_.reserve(std::min<size_t>(std::strtoull(unique, nullptr, 10), 1u << 20),
                   static_cast<size_t>(std::min<uint64_t>(xml_size_, 64u << 20)));
    } else if (parent == Tag::Root && std::strcmp(local, "si") == 0) {
      tag = Tag::Item;
      // Each <si> under the root starts a new item.
      item_.clear();
    } else {
      tag = text_tag(local, parent);
    }
    stack_.push_back(tag);
    return {};
  }
  Status end(const char*) override {
    // Every closed <si> adds exactly one entry, even an empty one, so store positions stay equal
    // to the numbers t="s" cells use.
    if (stack_.back() == Tag::Item) {
      finish_text_in_place(item_);
      out_.add(item_);
    }
    stack_.pop_back();
    return {};
  }
  Status text(const char* data, size_t size) override {
    if (stack_.empty() || stack_.back() != Tag::Text) return {};
    // The bound is written as a subtraction that cannot wrap, so it stops once the item would pass
    // kMaxCellTextBytes.
    if (size > kMaxCellTextBytes - std::min(item_.size(), kMaxCellTextBytes)) {
      return make_error(fmt::format("общая строка {}: {}", out_.size(), cell_text_too_long()));
    }
    item_.append(data, size);
    return {};
  }
  void restart() override {
    // Drops what the quick scan stored before stream_part reads the part again through expat.
    out_.clear();
    stack_.clear();
  }

 private:
  TextStore& out_;
  uint64_t xml_size_;
  std::vector<Tag> stack_;
  std::string item_;
};

// Text and Error cells hold a text; the others a number.
bool holds_text(CellValue::Kind kind) { return kind == CellValue::Kind::Text || kind == CellValue::Kind::Error; }

// Where a sheet's cells go when they are not kept: each cell with its text (a Text or Error
// cell's), valid during the call only.
class CellSink {
 public:
  virtual ~CellSink() = default;
  virtual void cell(const StoredCell& cell, std::string_view text) = 0;
  // Forgets the cells, before the sheet is read again from its start.
  virtual void restart() = 0;
};

// A worksheet's <sheetData>: every cell that holds a value, kept, or handed to a sink.
class SheetReader : public XmlStreamHandler {
 public:
  // This keeping form stores every cell in cells_ for take_cells.
  SheetReader(const SheetContext& ctx, uint64_t xml_size) : ctx_(ctx) {
    // A cell takes some 30 bytes of XML at the least; the declared size only sets the start.
    cells_.reserve(static_cast<size_t>(std::min<uint64_t>(xml_size / 32, 1u << 22)));
  }
  // This sink form stores nothing: each cell goes to the sink as soon as it closes.
  SheetReader(const SheetContext& ctx, CellSink& sink) : ctx_(ctx), sink_(&sink) {}

  // take_cells and take_texts move the results out, so each is for one call after the part has
  // been read.
  XlsxSheet::Cells take_cells() { return std::move(cells_); }
  TextStore take_texts() { return std::move(own_); }

  Status start(const char* local, const char** attrs) override {
    const Tag parent = stack_.empty() ? Tag::Other : stack_.back();
    Tag tag = Tag::Other;
    if (stack_.empty()) {
      tag = Tag::Root;
    } else if (parent == Tag::Root && std::strcmp(local, "sheetData") == 0) {
      tag = Tag::SheetData;
    } else if (parent == Tag::SheetData && std::strcmp(local, "row") == 0) {
      tag = Tag::Row;
      OSTREL_TRY_STATUS(start_row(xml_attribute(attrs, "r")));
    } else if (parent == Tag::Row && std::strcmp(local, "c") == 0) {
      tag = Tag::Cell;
      OSTREL_TRY_STATUS(start_cell(xml_attribute(attrs, "r"), xml_attribute(attrs, "t")));
    } else if (parent == Tag::Cell && std::strcmp(local, "v") == 0) {
      tag = Tag::Value;
      // Set even for an empty <v/>, which cell_value then reads as no value or as empty text,
      // depending on the type.
      has_v_ = true;
    } else if (parent == Tag::Cell && std::strcmp(local, "is") == 0) {
      tag = Tag::InlineString;
      has_is_ = true;
    } else {
      tag = text_tag(local, parent);
    }
    stack_.push_back(tag);
    return {};
  }

  Status end(const char*) override {
    const Tag tag = stack_.back();
    stack_.pop_back();
    if (tag != Tag::Cell) return {};
    StoredCell cell;
    // The value is worked out once the </c> closes, from everything the cell collected.
    OSTREL_TRY(bool kept, cell_value(type_, has_v_, value_text_, has_is_, inline_text_, ctx_, own_, cell));
    if (kept) {
      cell.row = cell_row_;
      // col_index_ is below kMaxCols (16384), so it fits in 16 bits.
      cell.col = static_cast<uint16_t>(col_index_);
      if (sink_) {
        sink_->cell(cell, !holds_text(cell.kind) ? std::string_view()
                          : cell.shared          ? ctx_.shared.at(cell.text)
                                                 : own_.at(cell.text));
        // In sink mode the text was only lent for the call, so own_ is emptied and never grows
        // past one cell.
        own_.clear();
      } else {
        cells_.push_back(cell);
      }
    }
    return {};
  }

  Status text(const char* data, size_t size) override {
    if (stack_.empty()) return {};
    // <v> text and inline <t> text, including the text of runs, go to separate buffers. All other
    // text is ignored.
    std::string* into = stack_.back() == Tag::Value  ? &value_text_
                        : stack_.back() == Tag::Text ? &inline_text_
                                                     : nullptr;
    if (!into) return {};
    if (size > kMaxCellTextBytes - std::min(into->size(), kMaxCellTextBytes)) {
      // The cell is named in the message for the error.
      return make_error(fmt::format("ячейка {}: {}", cell_name(cell_row_, col_index_), cell_text_too_long()));
    }
    into->append(data, size);
    return {};
  }

  void restart() override {
    cells_.clear();
    own_.clear();
    stack_.clear();
    // The indexes go back to -1 so that row and column counting starts over at 0.
    row_index_ = col_index_ = -1;
    if (sink_) sink_->restart();
  }

 private:
  Status start_row(const char* r) {
    if (*r) {
      const std::string_view digits = trimmed_ascii(r);
      uint64_t n = 0;
      const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), n);
      // A well-formed row number past kMaxRows gets the too-many-rows error; zero or malformed
      // text gets the general one.
      if (res.ec == std::errc() && res.ptr == digits.data() + digits.size() && n > kMaxRows) {
        return make_error(kSheetTooManyRows);
      }
      if (res.ec != std::errc() || res.ptr != digits.data() + digits.size() || n == 0) {
        return make_error(fmt::format("неверный номер строки: {}", r));
      }
      row_index_ = static_cast<int64_t>(n - 1);
    } else {
      // A row without r follows the previous row; the first such row gets 0.
      ++row_index_;
    }
    // This also catches rows reached by counting up without r.
    if (row_index_ >= kMaxRows) return make_error(kSheetTooManyRows);
    // Reset to -1 so a first cell without r lands in column 0.
    col_index_ = -1;
    return {};
  }

  Status start_cell(const char* r, const char* type) {
    // A cell takes its row's index unless its own reference names a row, which may differ from the
    // <row>'s.
    cell_row_ = static_cast<uint32_t>(row_index_);
    if (*r) {
      OSTREL_TRY(CellRef ref, parse_ref(r));
      // A reference with only row digits keeps counting columns from the previous cell.
      col_index_ = ref.col ? static_cast<int64_t>(*ref.col) : col_index_ + 1;
      if (ref.row) cell_row_ = *ref.row;
    } else {
      ++col_index_;
    }
    if (col_index_ >= kMaxCols) return make_error("столбцов больше, чем помещается на лист");
    type_ = type;
    // Per-cell state is reset here so nothing carries over from the previous cell.
    has_v_ = has_is_ = false;
    value_text_.clear();
    inline_text_.clear();
    return {};
  }

  const SheetContext& ctx_;
  CellSink* sink_ = nullptr;
  XlsxSheet::Cells cells_;
  TextStore own_;
  std::vector<Tag> stack_;
  // Starts at -1 so the first counted increment gives 0.
  int64_t row_index_ = -1;
  int64_t col_index_ = -1;
  // The row of the cell being read, which can differ from row_index_.
  uint32_t cell_row_ = 0;
  std::string type_;
  bool has_v_ = false;
  bool has_is_ = false;
  std::string value_text_;
  std::string inline_text_;
};

enum class XmlReader { Quick, Expat };

// Streams one part through an XML handler, straight from the archive (unpacked on a thread of
// its own while the XML is read): through the quick scan, and when that gives up, again through
// expat (or through expat alone when `first` says so). `used` is told the reader that read the
// part.
Status stream_part(const ZipInMemory& zip, const std::string& part, XmlStreamHandler& handler,
                   XmlReader first = XmlReader::Quick, XmlReader* used = nullptr) {
  // A missing part fails before any reader is chosen.
  const long index = part_index(zip, part);
  if (index < 0) return no_part(part);
  if (used) *used = XmlReader::Quick;
  if (first == XmlReader::Quick) {
    XmlQuickScan quick(handler);
    auto outcome = XmlQuickScan::Outcome::Going;
    OSTREL_TRY_STATUS(zip.read_chunks_ahead(static_cast<size_t>(index), [&](const char* data, size_t size) {
      outcome = quick.feed(data, size);
      // Returning false stops the archive from sending more chunks once the scan has finished or
      // stopped.
      return outcome == XmlQuickScan::Outcome::Going;
    }));
    // Going after finish means the quick scan read the whole part. Failed is a real error in the
    // XML. Any other outcome means the quick scan gave up, and expat reads the part from the
    // start.
    if (outcome == XmlQuickScan::Outcome::Going) outcome = quick.finish();
    if (outcome == XmlQuickScan::Outcome::Going) return {};
    if (outcome == XmlQuickScan::Outcome::Failed) return quick.error();
  }
  // Only a handler that the quick scan has fed holds partial state; a reading that starts with
  // expat needs no restart.
  if (first == XmlReader::Quick) handler.restart();
  if (used) *used = XmlReader::Expat;
  XmlStream xml(part, handler);
  Status fed;
  OSTREL_TRY_STATUS(zip.read_chunks_ahead(static_cast<size_t>(index), [&](const char* data, size_t size) {
    fed = xml.feed(data, size);
    return fed.ok();
  }));
  // The feed error kept in fed is returned once the chunks stop, ahead of finishing the parse.
  OSTREL_TRY_STATUS(fed);
  return xml.finish();
}

}  // namespace

// ---- RowCells

namespace {
// A static empty cell, so that lookups of absent columns can return a reference that stays valid.
const CellValue kEmptyCell;
}  // namespace

// Appends after the current width, so columns always increase.
void RowCells::push_back(CellValue cell) { set(static_cast<uint32_t>(width_), std::move(cell)); }

RowCells::Present& RowCells::next_slot() {
  // A new slot is added only when all existing ones are in use. Otherwise an old slot is reused
  // along with its string's capacity.
  if (used_ == present_.size()) present_.emplace_back();
  return present_[used_++];
}

void RowCells::set(uint32_t col, CellValue cell, uint32_t shared) {
  // An Empty cell takes no slot but still widens the row.
  if (cell.kind != CellValue::Kind::Empty) {
    Present& slot = next_slot();
    slot.col = col;
    slot.value = std::move(cell);
    slot.shared = shared;
  }
  width_ = std::max<size_t>(width_, size_t{col} + 1);
}

void RowCells::set(uint32_t col, CellValue::Kind kind, double number, std::string_view text, uint32_t shared) {
  if (kind != CellValue::Kind::Empty) {
    Present& slot = next_slot();
    slot.col = col;
    slot.value.kind = kind;
    slot.value.number = number;
    // assign copies into the reused slot's string, so the view passed in need not outlive the
    // call.
    slot.value.text.assign(text);
    slot.shared = shared;
  }
  width_ = std::max<size_t>(width_, size_t{col} + 1);
}

const CellValue& RowCells::operator[](size_t col) const {
  const auto cells = present();
  // This is a binary search over present slots, so set must receive columns in increasing order,
  // as every caller in this file passes them.
  const auto it =
      std::lower_bound(cells.begin(), cells.end(), col, [](const Present& p, size_t c) { return p.col < c; });
  return it != cells.end() && it->col == col ? it->value : kEmptyCell;
}

RowCells::const_iterator::reference RowCells::const_iterator::operator*() const {
  const auto present = row_->present();
  // The iterator visits every column from 0 and gives the empty cell for columns that have no
  // present slot.
  return next_ < present.size() && present[next_].col == col_ ? present[next_].value : kEmptyCell;
}

RowCells::const_iterator& RowCells::const_iterator::operator++() {
  const auto present = row_->present();
  // next_ moves on only after the slot for the current column has been passed.
  if (next_ < present.size() && present[next_].col == col_) ++next_;
  ++col_;
  return *this;
}

// ---- XlsxSheet

XlsxSheet::XlsxSheet(std::string name, Cells cells, TextStore own, std::shared_ptr<const TextStore> shared)
    : name_(std::move(name)), cells_(std::move(cells)), own_texts_(std::move(own)), shared_texts_(std::move(shared)) {
  const auto before = [](const Cell& a, const Cell& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; };
  bool ordered = true;
  // Strict order is checked, so a repeated position also counts as out of order.
  for (size_t i = 1; i < cells_.size() && ordered; ++i) ordered = before(cells_[i - 1], cells_[i]);
  if (!ordered) {
    // Out-of-order or repeated cells: sort, and of repeats keep the one written last.
    std::stable_sort(cells_.begin(), cells_.end(), before);
    Cells unique;
    unique.reserve(cells_.size());
    for (auto& cell : cells_) {
      if (!unique.empty() && unique.back().row == cell.row && unique.back().col == cell.col) {
        unique.back() = cell;
      } else {
        unique.push_back(cell);
      }
    }
    cells_ = std::move(unique);
  }
  if (cells_.empty()) return;
  // Rows come from the first and last cells in sorted order; columns come from the minimum and
  // maximum over all cells, found in the loop below.
  CellRange r{cells_.front().row, cells_.front().col, cells_.back().row, cells_.front().col};
  size_t rows = 1;
  for (size_t i = 1; i < cells_.size(); ++i) rows += cells_[i].row != cells_[i - 1].row;
  row_starts_.reserve(rows);
  for (size_t i = 0; i < cells_.size(); ++i) {
    // row_starts_ holds the index of the first cell of each row that has a value.
    if (i == 0 || cells_[i].row != cells_[i - 1].row) row_starts_.push_back(i);
    r.first_col = std::min<uint32_t>(r.first_col, cells_[i].col);
    r.last_col = std::max<uint32_t>(r.last_col, cells_[i].col);
  }
  range_ = r;
}

std::string_view XlsxSheet::text_of(const Cell& cell) const {
  // The shared flag chooses between the two stores, and the index counts within that store.
  return cell.shared ? shared_texts_->at(cell.text) : own_texts_.at(cell.text);
}

void XlsxSheet::for_each_row(const std::function<void(uint32_t, const RowCells&)>& fn) const {
  // A sheet with no cells has no range and calls fn zero times.
  if (!range_) return;
  RowCells row;
  for (size_t k = 0; k < row_starts_.size(); ++k) {
    const size_t begin = row_starts_[k];
    const size_t end = k + 1 < row_starts_.size() ? row_starts_[k + 1] : cells_.size();
    const uint32_t first_col = range_->first_col;
    row.clear();
    for (size_t i = begin; i < end; ++i) {
      const Cell& cell = cells_[i];
      const bool has_text = holds_text(cell.kind);
      // Columns and row offsets count from the range's first column and row. Text cells carry 0 as
      // their number.
      row.set(cell.col - first_col, cell.kind, has_text ? 0 : cell.number,
              has_text ? text_of(cell) : std::string_view(),
              has_text && cell.shared ? cell.text : RowCells::Present::kNotShared);
    }
    // One RowCells is reused for every row, so fn's reference is valid only during the call.
    fn(cells_[begin].row - range_->first_row, row);
  }
}

std::vector<RowCells> XlsxSheet::range_rows() const {
  std::vector<RowCells> rows;
  rows.reserve(row_starts_.size());
  // Each row is copied out of the reused RowCells.
  for_each_row([&](uint32_t, const RowCells& cells) { rows.push_back(cells); });
  return rows;
}

// ---- XlsxWorkbook

Result<XlsxWorkbook> XlsxWorkbook::open(const std::filesystem::path& path, const XlsxLimits& limits) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // The size test comes before the file is loaded. A size that cannot be read skips it, and
  // read_file_bytes then reports the failure.
  if (!ec && size > limits.max_file_bytes) {
    return make_error(fmt::format("файл больше {}", byte_size_text(limits.max_file_bytes)));
  }
  OSTREL_TRY(std::string bytes, read_file_bytes(path));
  return open_bytes(std::move(bytes), limits);
}

Result<XlsxWorkbook> XlsxWorkbook::open_bytes(std::string bytes, const XlsxLimits& limits) {
  // Checked again because bytes may come here directly, without open.
  if (bytes.size() > limits.max_file_bytes) {
    return make_error(fmt::format("файл больше {}", byte_size_text(limits.max_file_bytes)));
  }
  OSTREL_TRY(ZipInMemory zip,
             ZipInMemory::open(std::move(bytes), ZipLimits{limits.max_part_bytes, limits.max_entries}));
  XlsxWorkbook book(std::move(zip));
  const ZipInMemory& z = book.zip_;

  // The package's main part, through the root relationships; files without them keep it at
  // the usual place.
  std::string workbook_part;
  {
    OSTREL_TRY(auto root, read_relationships(z, ""));
    for (const auto& [id, rel] : root) {
      // The map iterates in id order, and the first officeDocument relationship whose part exists
      // is used.
      if (ends_with(rel.type, "/officeDocument") && has_part(z, rel.part)) {
        workbook_part = rel.part;
        break;
      }
    }
  }
  if (workbook_part.empty() && has_part(z, "xl/workbook.xml")) workbook_part = "xl/workbook.xml";
  const auto not_a_workbook = [] { return make_error("в файле нет книги Excel (xl/workbook.xml)"); };
  if (workbook_part.empty()) return not_a_workbook();

  OSTREL_TRY(std::string workbook_bytes, read_part(z, workbook_part));
  OSTREL_TRY(auto workbook, parse_xml(std::move(workbook_bytes), workbook_part));
  const pugi::xml_node root = workbook->doc.document_element();
  // The root element must be named workbook, with or without a prefix.
  if (!is_named(root, "workbook")) return not_a_workbook();
  OSTREL_TRY(auto rels, read_relationships(z, workbook_part));

  if (const pugi::xml_node pr = child_named(root, "workbookPr")) {
    const std::string_view d = attribute_named(pr, "date1904").value();
    book.date1904_ = d == "1" || d == "true";
  }
  // The loop walks the siblings of the first <sheet>, skipping anything not named sheet.
  for (pugi::xml_node sheet = child_named(child_named(root, "sheets"), "sheet"); sheet; sheet = sheet.next_sibling()) {
    if (!is_named(sheet, "sheet")) continue;
    // The sheet's relationship id is the prefixed "id" attribute. Entries that are not worksheets,
    // such as chartsheets, are skipped.
    const auto it = rels.find(attribute_named(sheet, "id", true).value());
    if (it == rels.end() || !ends_with(it->second.type, "/worksheet")) continue;
    book.worksheets_.push_back({finish_text(attribute_named(sheet, "name").value()), it->second.part});
  }

  for (const auto& [id, rel] : rels) {
    // Only the first existing sharedStrings part is read. Without one, shared_strings_ stays null.
    if (!ends_with(rel.type, "/sharedStrings") || !has_part(z, rel.part)) continue;
    auto strings = std::make_shared<TextStore>();
    SharedStringsReader reader(*strings, declared_part_size(z, rel.part));
    OSTREL_TRY_STATUS(stream_part(z, rel.part, reader));
    book.shared_strings_ = std::move(strings);
    break;
  }
  return book;
}

namespace {

// An empty store for books without shared strings, so any t="s" cell fails its index check.
const TextStore kNoStrings;

// What a first reading of a sheet learns: whether its cells come in order, how many rows hold
// a value, where the used range begins.
class SheetSurvey : public CellSink {
 public:
  void cell(const StoredCell& cell, std::string_view) override {
    // Order means strictly increasing row, then column, so a repeat also clears ordered_.
    if (cells_ > 0 && (cell.row < last_row_ || (cell.row == last_row_ && cell.col <= last_col_))) ordered_ = false;
    // rows_ counts row changes, which equals the number of distinct rows only while the cells are
    // in order.
    if (cells_ == 0 || cell.row != last_row_) ++rows_;
    if (cells_ == 0) first_row_ = cell.row;
    // first_row_ comes from the first cell, the smallest row when the cells are in order;
    // first_col_ is the smallest column seen.
    first_col_ = cells_ == 0 ? cell.col : std::min(first_col_, cell.col);
    last_row_ = cell.row;
    last_col_ = cell.col;
    ++cells_;
  }
  void restart() override { *this = SheetSurvey(); }

  bool ordered() const { return ordered_; }
  size_t rows() const { return rows_; }
  uint32_t first_row() const { return first_row_; }
  uint16_t first_col() const { return first_col_; }

 private:
  bool ordered_ = true;
  size_t cells_ = 0;
  size_t rows_ = 0;
  uint32_t first_row_ = 0;
  uint16_t first_col_ = 0;
  uint32_t last_row_ = 0;
  uint16_t last_col_ = 0;
};

// Groups cells that come in order into the rows XlsxSheet::for_each_row gives.
class RowStream : public CellSink {
 public:
  using RowFn = std::function<void(uint32_t, const RowCells&)>;
  RowStream(const SheetSurvey& survey, const RowFn& fn) : survey_(survey), fn_(fn) {}

  void cell(const StoredCell& cell, std::string_view text) override {
    // A new row number sends the finished row to fn before the cell is stored.
    if (started_ && cell.row != row_) flush();
    started_ = true;
    row_ = cell.row;
    const bool has_text = holds_text(cell.kind);
    // Offsets come from the survey's first row and column, which in ordered input match the range
    // XlsxSheet would compute.
    cells_.set(cell.col - survey_.first_col(), cell.kind, has_text ? 0 : cell.number, text,
               has_text && cell.shared ? cell.text : RowCells::Present::kNotShared);
  }
  // Left empty; stream_rows gives the second reading the reader the survey ended with.
  void restart() override {}
  // Must be called after the reading, or the last row is never delivered.
  void flush() {
    if (!started_) return;
    fn_(row_ - survey_.first_row(), cells_);
    cells_.clear();
  }

 private:
  const SheetSurvey& survey_;
  // The function is held by reference and must outlive the stream.
  const RowFn& fn_;
  bool started_ = false;
  uint32_t row_ = 0;
  RowCells cells_;
};

}  // namespace

Result<XlsxSheet> XlsxWorkbook::read_sheet(const XlsxSheetRef& sheet) const {
  // shared_strings_ may be null; the empty kNoStrings stands in for it.
  const SheetContext ctx{shared_strings_ ? *shared_strings_ : kNoStrings, date1904_};
  SheetReader reader(ctx, declared_part_size(zip_, sheet.part));
  OSTREL_TRY_STATUS(stream_part(zip_, sheet.part, reader));
  // The sheet shares ownership of the shared strings, so its texts stay valid after the workbook
  // is gone.
  return XlsxSheet(sheet.name, reader.take_cells(), reader.take_texts(), shared_strings_);
}

Status XlsxWorkbook::stream_rows(const XlsxSheetRef& sheet, const std::function<void(size_t rows)>& start,
                                 const std::function<void(uint32_t offset, const RowCells& cells)>& fn) const {
  const SheetContext ctx{shared_strings_ ? *shared_strings_ : kNoStrings, date1904_};
  SheetSurvey survey;
  XmlReader used = XmlReader::Quick;
  {
    // This first reading stores no cells. The reader is scoped so it is gone before the second
    // reading starts.
    SheetReader reader(ctx, survey);
    OSTREL_TRY_STATUS(stream_part(zip_, sheet.part, reader, XmlReader::Quick, &used));
  }
  if (!survey.ordered()) {
    // Cells out of order are put in order by the sheet that keeps them.
    OSTREL_TRY(XlsxSheet kept, read_sheet(sheet));
    // start receives the number of rows before fn is called for any of them.
    start(kept.value_row_count());
    kept.for_each_row(fn);
    return {};
  }
  // The survey's row count is exact here because the cells are in order.
  start(survey.rows());
  // The same bytes through the same reader: the second reading meets no error the first did not.
  RowStream rows(survey, fn);
  SheetReader reader(ctx, rows);
  // used sends the second reading through the reader that completed the first.
  OSTREL_TRY_STATUS(stream_part(zip_, sheet.part, reader, used));
  // Delivers the row still held when the part ends.
  rows.flush();
  return {};
}

TextStore XlsxWorkbook::take_shared_strings() && {
  // Without a shared strings part, an empty store is returned.
  if (!shared_strings_) return {};
  std::shared_ptr<const TextStore> strings = std::move(shared_strings_);
  // Made as a TextStore of its own, not a const one: with no other holder it can be moved out.
  if (strings.use_count() == 1) return std::move(const_cast<TextStore&>(*strings));
  // Sheets still share the store, so it is copied.
  return *strings;
}

}  // namespace ostrel::core
