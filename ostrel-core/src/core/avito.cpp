#include "core/avito.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <system_error>

#include "core/file_io.h"
#include "core/unicode_text.h"
#include "core/utf8.h"

namespace ostrel::core {
namespace {

using nlohmann::json;

// Accepts exactly one flat array of strings; any other event stops the parse.
class StringArrayReader final : public nlohmann::json_sax<json> {
 public:
  std::vector<std::string> items;
  bool closed = false;

  bool null() override { return false; }
  bool boolean(bool) override { return false; }
  bool number_integer(number_integer_t) override { return false; }
  bool number_unsigned(number_unsigned_t) override { return false; }
  bool number_float(number_float_t, const string_t&) override { return false; }
  bool string(string_t& val) override {
    if (!open_ || closed) return false;
    items.push_back(std::move(val));
    return true;
  }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return false; }
  bool key(string_t&) override { return false; }
  bool end_object() override { return false; }
  bool start_array(std::size_t) override {
    if (open_ || closed) return false;
    open_ = true;
    return true;
  }
  bool end_array() override {
    if (!open_ || closed) return false;
    closed = true;
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
    error_at = position;
    return false;
  }

  std::optional<std::size_t> error_at;  // byte position of a syntax error

 private:
  bool open_ = false;
};

// The line of a byte position.
size_t line_at(std::string_view text, size_t position) {
  const std::string_view before = text.substr(0, std::min(position, text.size()));
  return 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
}

// The strings of the file's array, or why the text is not one array of strings followed only
// by JSON white space.
Result<std::vector<std::string>> parse_string_array(const std::string& text) {
  if (!is_valid_utf8(text)) return make_error("текст не в кодировке UTF-8");
  StringArrayReader reader;
  bool parsed = false;
  try {
    parsed = json::sax_parse(text, &reader, json::input_format_t::json, true) && reader.closed;
  } catch (const json::exception&) {
    parsed = false;
  }
  if (parsed) return std::move(reader.items);
  if (reader.error_at) return make_error(fmt::format("ошибка JSON в строке {}", line_at(text, *reader.error_at)));
  return make_error("ожидается JSON-массив строк");
}

constexpr std::string_view kSiteRoot = "https://avito.ru";

// The site's own host in any of its spellings.
bool is_site_host(std::string_view host) {
  return host == "avito.ru" || host == "www.avito.ru" || host == "m.avito.ru";
}

// A lower-cased link without query, fragment and trailing "/", with the site's links written
// from one root.
std::string on_site_root(std::string key) {
  for (std::string_view scheme : {"https://", "http://", "//"}) {
    if (!key.starts_with(scheme)) continue;
    const size_t host_end = key.find('/', scheme.size());
    const std::string_view host = std::string_view(key).substr(scheme.size(), host_end - scheme.size());
    if (!is_site_host(host)) return key;
    return std::string(kSiteRoot) + (host_end == std::string::npos ? "" : key.substr(host_end));
  }
  // A path from the site's page ("/user/..."): the site's own link.
  if (key.starts_with('/')) return std::string(kSiteRoot) + key;
  return key;
}

}  // namespace

std::string normalize_key(std::string_view link) {
  std::string key = trim_unicode(link);
  key = key.substr(0, key.find_first_of("?#"));
  while (!key.empty() && key.back() == '/') key.pop_back();
  if (key.empty()) return key;
  return on_site_root(to_lower_unicode(key));
}

Result<ContactedLedger> ContactedLedger::read(const std::filesystem::path& path) {
  ContactedLedger ledger{path, {}};
  std::error_code ec;
  if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found) return ledger;
  OSTREL_TRY(const std::string bytes, read_file_bytes(path));
  OSTREL_TRY(std::vector<std::string> items, parse_string_array(bytes));
  // Keys of an older rule (with a query, another host spelling) meet today's in their normal form.
  for (const auto& item : items)
    if (std::string key = normalize_key(item); !key.empty()) ledger.keys.insert(std::move(key));
  return ledger;
}

ContactedLedger ContactedLedger::load(const std::filesystem::path& path) {
  return read(path).value_or(ContactedLedger{path, {}});
}

Result<std::string> ContactedLedger::to_json(const std::set<std::string>& keys) {
  try {
    json array = json::array();
    for (const auto& key : keys) array.push_back(key);
    return array.dump(2);
  } catch (const json::exception& e) {
    return make_error(e.what());
  }
}

Status ContactedLedger::save() const {
  OSTREL_TRY(const std::string text, to_json(keys));
  return write_file_atomic(path, text);
}

bool ContactedLedger::contains(std::string_view link) const { return keys.count(normalize_key(link)) != 0; }

bool ContactedLedger::insert_and_save(std::string_view link) {
  if (!keys.insert(normalize_key(link)).second) return false;
  (void)save();
  return true;
}

void ContactedLedger::clear_and_save() {
  keys.clear();
  (void)save();
}

std::set<std::string> ContactedLedger::snapshot() const { return keys; }

void ContactedLedger::extend_and_save(std::vector<std::string> links) {
  bool added = false;
  for (const auto& link : links) added = keys.insert(normalize_key(link)).second || added;
  if (added) (void)save();
}

}  // namespace ostrel::core
