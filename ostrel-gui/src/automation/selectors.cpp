#include "automation/selectors.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <set>

#include "core/file_io.h"
#include "core/utf8.h"

namespace ostrel::gui::automation {
namespace {

using core::Error;
using core::Result;
using nlohmann::json;

struct Entry {
  std::string_view key;
  SelectorList SelectorFile::*list = nullptr;   // list entries
  std::string SelectorFile::*single = nullptr;  // send_aria_en, send_aria_ru
  bool required = false;
};

constexpr size_t kEntryCount = 27;
constexpr size_t kRequiredCount = 4;
constexpr size_t kFirstFilled = 4;  // entries from max_logged_in on take the built-in lists

const std::array<Entry, kEntryCount>& entries() {
  static const std::array<Entry, kEntryCount> table = {{
      {"logged_in", &SelectorFile::logged_in, nullptr, true},
      {"send_icon", &SelectorFile::send_icon, nullptr, true},
      {"send_aria_en", nullptr, &SelectorFile::send_aria_en, true},
      {"send_aria_ru", nullptr, &SelectorFile::send_aria_ru, true},
      {"max_logged_in", &SelectorFile::max_logged_in},
      {"max_qr_form", &SelectorFile::max_qr_form},
      {"max_search_input", &SelectorFile::max_search_input},
      {"max_editor", &SelectorFile::max_editor},
      {"attach_clip", &SelectorFile::attach_clip},
      {"attach_image_input", &SelectorFile::attach_image_input},
      {"caption_box", &SelectorFile::caption_box},
      {"attach_send", &SelectorFile::attach_send},
      {"tg_logged_in", &SelectorFile::tg_logged_in},
      {"tg_editor", &SelectorFile::tg_editor},
      {"tg_send", &SelectorFile::tg_send},
      {"wa_incoming", &SelectorFile::wa_incoming},
      {"tg_incoming", &SelectorFile::tg_incoming},
      {"max_incoming", &SelectorFile::max_incoming},
      {"avito_logged_in", &SelectorFile::avito_logged_in},
      {"avito_listing_card", &SelectorFile::avito_listing_card},
      {"avito_seller_key", &SelectorFile::avito_seller_key},
      {"avito_write_button", &SelectorFile::avito_write_button},
      {"avito_message_box", &SelectorFile::avito_message_box},
      {"avito_send", &SelectorFile::avito_send},
      {"avito_already", &SelectorFile::avito_already},
      {"avito_next_page", &SelectorFile::avito_next_page},
      {"avito_captcha", &SelectorFile::avito_captcha},
  }};
  return table;
}

const Entry* find_entry(std::string_view key) {
  for (const Entry& e : entries())
    if (e.key == key) return &e;
  return nullptr;
}

Error decode_error(std::string cause) { return Error(std::move(cause)).context("selectors.json"); }

// Finds a known key that occurs twice in the top-level object (the DOM parser keeps one silently).
class DuplicateKeyFinder : public nlohmann::json_sax<json> {
 public:
  std::string duplicate;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override {
    ++depth_;
    return true;
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool key(string_t& name) override {
    if (depth_ != 1 || !find_entry(name)) return true;
    if (!seen_.insert(name).second) {
      duplicate = name;
      return false;
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  int depth_ = 0;
  std::set<std::string, std::less<>> seen_;
};

std::string_view type_name(const json& v) { return v.type_name(); }

core::Status decode_entry(const Entry& entry, const json& value, SelectorFile& out) {
  if (entry.single) {
    if (!value.is_string())
      return decode_error(fmt::format("{}: expected a string, found {}", entry.key, type_name(value)));
    out.*entry.single = value.get<std::string>();
    return {};
  }
  if (!value.is_array())
    return decode_error(fmt::format("{}: expected an array of strings, found {}", entry.key, type_name(value)));
  SelectorList list;
  list.reserve(value.size());
  for (const json& item : value) {
    if (!item.is_string())
      return decode_error(
          fmt::format("{}: expected an array of strings, found an element of type {}", entry.key, type_name(item)));
    list.push_back(item.get<std::string>());
  }
  out.*entry.list = std::move(list);
  return {};
}

void fill_empty_entries(SelectorFile& file) {
  const auto& table = entries();
  for (size_t i = kFirstFilled; i < kEntryCount; ++i) {
    SelectorList& list = file.*table[i].list;
    if (list.empty()) list = *builtin_selector_list(table[i].key);
  }
}

bool starts_with_bom(std::string_view text) { return text.substr(0, 3) == "\xEF\xBB\xBF"; }

// Step one: is the text one JSON value at all?
bool is_json_text(std::string_view text) {
  if (starts_with_bom(text)) return false;
  try {
    return json::accept(text);
  } catch (...) {
    return false;
  }
}

}  // namespace

const std::vector<std::string_view>& selector_keys() {
  static const std::vector<std::string_view> keys = [] {
    std::vector<std::string_view> out;
    for (const Entry& e : entries()) out.push_back(e.key);
    return out;
  }();
  return keys;
}

Result<SelectorFile> decode_selectors(std::string_view text) {
  if (auto bounded = core::check_json_bounds(text, kSelectorsBounds); !bounded.ok()) {
    return decode_error(bounded.error().display());
  }
  if (starts_with_bom(text)) return decode_error("the text begins with a byte order mark");
  DuplicateKeyFinder finder;
  json doc;
  try {
    json::sax_parse(text, &finder);
    if (!finder.duplicate.empty()) return decode_error(fmt::format("duplicate key {}", finder.duplicate));
    doc = json::parse(text);
  } catch (const json::exception& e) {
    return decode_error(e.what());
  }

  SelectorFile out;
  const auto& table = entries();
  if (doc.is_object()) {
    for (const Entry& entry : table) {
      auto it = doc.find(entry.key);
      if (it == doc.end()) {
        if (entry.required) return decode_error(fmt::format("missing key {}", entry.key));
        continue;
      }
      auto decoded = decode_entry(entry, *it, out);
      if (!decoded.ok()) return std::move(decoded).error();
    }
  } else if (doc.is_array()) {
    if (doc.size() < kRequiredCount || doc.size() > kEntryCount)
      return decode_error(
          fmt::format("array form with {} elements, expected {} to {}", doc.size(), kRequiredCount, kEntryCount));
    for (size_t i = 0; i < doc.size(); ++i) {
      auto decoded = decode_entry(table[i], doc[i], out);
      if (!decoded.ok()) return std::move(decoded).error();
    }
  } else {
    return decode_error(fmt::format("expected an object, found {}", type_name(doc)));
  }
  fill_empty_entries(out);
  return out;
}

Result<SelectorFile> load_selectors_from(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (!ec && size > kSelectorsBounds.max_bytes) {
    return decode_error(core::json_too_large_text(kSelectorsBounds.max_bytes));
  }
  std::string text;
  auto bytes = core::read_file_bytes(file);
  if (bytes.ok()) {
    if (auto bounded = core::check_json_bounds(*bytes, kSelectorsBounds); !bounded.ok()) {
      return decode_error(bounded.error().display());
    }
  }
  if (bytes.ok() && core::is_valid_utf8(*bytes) && is_json_text(*bytes)) {
    text = std::move(bytes).value();
  } else {
    text = std::string(default_selectors_document());
  }
  return decode_selectors(text);
}

std::filesystem::path selectors_file_path(const std::filesystem::path& data_folder) {
  return data_folder / "selectors.json";
}

Result<SelectorFile> load_selectors(const std::filesystem::path& data_folder) {
  return load_selectors_from(selectors_file_path(data_folder));
}

}  // namespace ostrel::gui::automation
