/*
 * Reads and writes config.toml by mapping each TOML key to an AppConfig member through the
 * kSettings table of member pointers. A load reads the bytes, checks UTF-8, parses the TOML, and
 * takes each known key in file order with type and range checks. It then enforces the required
 * keys and turns the stored SMTP password back into plain text. A save writes every setting in
 * table order, with the password protected, through an atomic write. Strict and tolerant loads
 * differ only in whether a bad value fails the read or is listed in rejected.
 */
#include "core/config.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "core/base64.h"
#include "core/context_texts.h"
#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/overloaded.h"
#include "core/toml_text.h"
#include "core/utf8.h"

namespace ostrel::core {
namespace {

using Member = std::variant<std::string AppConfig::*, uint32_t AppConfig::*, uint16_t AppConfig::*, bool AppConfig::*>;

// Holds a key, the member it fills and whether the file must contain it; the member pointer's type
// decides which TOML type the value must have.
struct Setting {
  std::string_view key;
  Member member;
  bool required = false;
};

// Every setting in the order of its line in the file.
const std::array<Setting, 41> kSettings{{
    {"country_code", &AppConfig::country_code, true},
    {"local_number_length", &AppConfig::local_number_length, true},
    {"vip_full_number_mode", &AppConfig::vip_full_number_mode, true},
    {"webdriver_url", &AppConfig::webdriver_url, true},
    {"auto_manage_webdriver", &AppConfig::auto_manage_webdriver},
    {"server_url", &AppConfig::server_url},
    {"persistent_browser_profile", &AppConfig::persistent_browser_profile},
    {"pause_min", &AppConfig::pause_min},
    {"pause_max", &AppConfig::pause_max},
    {"notify_on_finish", &AppConfig::notify_on_finish},
    {"daily_limit", &AppConfig::daily_limit},
    {"check_updates", &AppConfig::check_updates},
    {"batch_size", &AppConfig::batch_size},
    {"batch_pause_secs", &AppConfig::batch_pause_secs},
    {"window_enabled", &AppConfig::window_enabled},
    {"window_from", &AppConfig::window_from},
    {"window_to", &AppConfig::window_to},
    {"update_selectors", &AppConfig::update_selectors},
    {"dark_mode", &AppConfig::dark_mode},
    {"smtp_host", &AppConfig::smtp_host},
    {"smtp_port", &AppConfig::smtp_port},
    {"smtp_encryption", &AppConfig::smtp_encryption},
    {"smtp_username", &AppConfig::smtp_username},
    {"smtp_password", &AppConfig::smtp_password},
    {"smtp_from_email", &AppConfig::smtp_from_email},
    {"smtp_from_name", &AppConfig::smtp_from_name},
    {"smtp_reply_to", &AppConfig::smtp_reply_to},
    {"email_pause_min", &AppConfig::email_pause_min},
    {"email_pause_max", &AppConfig::email_pause_max},
    {"email_batch_size", &AppConfig::email_batch_size},
    {"email_batch_pause_secs", &AppConfig::email_batch_pause_secs},
    {"email_daily_limit", &AppConfig::email_daily_limit},
    {"email_unsubscribe", &AppConfig::email_unsubscribe},
    {"email_unsubscribe_text", &AppConfig::email_unsubscribe_text},
    {"ban_warning_dismissed", &AppConfig::ban_warning_dismissed},
    {"avito_pause_min", &AppConfig::avito_pause_min},
    {"avito_pause_max", &AppConfig::avito_pause_max},
    {"avito_msg_limit", &AppConfig::avito_msg_limit},
    {"avito_daily_limit", &AppConfig::avito_daily_limit},
    {"avito_dedup", &AppConfig::avito_dedup},
    {"avito_warning_dismissed", &AppConfig::avito_warning_dismissed},
}};

// Marks a protected password in the file; anything else is a plain password.
constexpr std::string_view kProtectedPrefix = "protected:";

// These texts become the outer context of errors from parsing and from building the file text.
constexpr const char* kParseContext = "разбор config.toml";
constexpr const char* kSerializeContext = "сериализация config";

// A toml::parse_error becomes an error carrying its description and the line and column where
// parsing stopped; any other std::exception keeps only its message.
Result<toml::table> parse_toml(std::string_view text) {
  try {
    return toml::parse(text);
  } catch (const toml::parse_error& e) {
    return make_error(
        fmt::format("{} (строка {}, столбец {})", e.description(), e.source().begin.line, e.source().begin.column));
  } catch (const std::exception& e) {
    return make_error(e.what());
  }
}

Error wrong_value(std::string_view key, std::string_view expected, const toml::node& node) {
  return make_error(fmt::format("{}: ожидается {} (строка {})", key, expected, node.source().begin.line));
}

// Rejects non-integers, negatives and values above max, so the narrowing casts in take_value
// cannot wrap; e.g. smtp_port = 70000 fails against 65535.
Status take_integer(const toml::node& node, std::string_view key, int64_t max, int64_t& out) {
  const auto* integer = node.as_integer();
  if (!integer || integer->get() < 0 || integer->get() > max) {
    return wrong_value(key, fmt::format("целое число от 0 до {}", max), node);
  }
  out = integer->get();
  return {};
}

// The branch is chosen by the member pointer's type, so each setting's expected TOML type follows
// its field in AppConfig.
Status take_value(AppConfig& config, const Setting& setting, const toml::node& node) {
  return std::visit(Overloaded{
                        [&](std::string AppConfig::*m) -> Status {
                          const auto* s = node.as_string();
                          if (!s) return wrong_value(setting.key, "строка", node);
                          config.*m = s->get();
                          return {};
                        },
                        [&](bool AppConfig::*m) -> Status {
                          const auto* b = node.as_boolean();
                          if (!b) return wrong_value(setting.key, "true или false", node);
                          config.*m = b->get();
                          return {};
                        },
                        [&](uint32_t AppConfig::*m) -> Status {
                          int64_t v = 0;
                          OSTREL_TRY_STATUS(take_integer(node, setting.key, std::numeric_limits<uint32_t>::max(), v));
                          config.*m = static_cast<uint32_t>(v);
                          return {};
                        },
                        [&](uint16_t AppConfig::*m) -> Status {
                          int64_t v = 0;
                          OSTREL_TRY_STATUS(take_integer(node, setting.key, std::numeric_limits<uint16_t>::max(), v));
                          config.*m = static_cast<uint16_t>(v);
                          return {};
                        },
                    },
                    setting.member);
}

// Reads the settings; with `rejected`, a value that cannot be taken is named there and its
// setting keeps its default, otherwise it fails the whole read.
Result<AppConfig> parse_config(std::string_view text, std::vector<std::string>* rejected) {
  OSTREL_TRY(const toml::table root, parse_toml(text));

  // toml++ iterates keys sorted; the file order is recovered from their positions.
  std::vector<std::pair<const toml::key*, const toml::node*>> entries;
  entries.reserve(root.size());
  for (auto&& [key, node] : root) entries.emplace_back(&key, &node);
  // Sorting by line and then column restores file order, which decides the order of the rejected
  // texts and which bad value stops a strict read first.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    const auto& pa = a.first->source().begin;
    const auto& pb = b.first->source().begin;
    return pa.line != pb.line ? pa.line < pb.line : pa.column < pb.column;
  });

  AppConfig config;
  // Marks found settings by their index in kSettings so the required ones can be checked after the
  // loop.
  std::array<bool, kSettings.size()> seen{};
  for (const auto& [key, node] : entries) {
    const std::string_view name = key->str();
    // A linear search over the table by exact, case-sensitive key.
    const auto it = std::find_if(kSettings.begin(), kSettings.end(), [&](const Setting& s) { return s.key == name; });
    if (it == kSettings.end()) continue;  // not a setting: ignored with its whole value
    if (Status taken = take_value(config, *it, *node); !taken.ok()) {
      // In a strict read, the first bad value ends the read with its own error.
      if (rejected == nullptr) return std::move(taken).error();
      rejected->push_back(taken.error().display());
    }
    // A rejected value still counts as seen, so a required key with a wrong value shows up in
    // rejected rather than as a missing key.
    seen[static_cast<size_t>(it - kSettings.begin())] = true;
  }
  // Required keys are checked in table order after all values are taken; a missing one fails both
  // strict and tolerant reads.
  for (size_t i = 0; i < kSettings.size(); ++i) {
    if (kSettings[i].required && !seen[i]) {
      return make_error(fmt::format("нет обязательного ключа {}", kSettings[i].key));
    }
  }
  return config;
}

// The plain password of a stored value; a protected value that cannot be turned back
// (another user's or machine's file) gives an empty password.
std::string reveal_password(const std::string& stored, platform::SecretProtector& protector) {
  // A value without the prefix is returned as it stands, so a password typed into the file by hand
  // loads as plain text.
  if (!std::string_view(stored).starts_with(kProtectedPrefix)) return stored;
  // Invalid Base64, a failed unprotect or a result that is not UTF-8 each give an empty password
  // instead of an error.
  const auto blob = base64_decode(std::string_view(stored).substr(kProtectedPrefix.size()));
  if (!blob) return {};
  auto plain = protector.unprotect(*blob);
  if (!plain.ok() || !is_valid_utf8(*plain)) return {};
  return std::move(plain).value();
}

Result<std::string> conceal_password(const std::string& plain, platform::SecretProtector& protector) {
  // An empty password is stored empty, with no prefix, and reveal_password returns it unchanged.
  if (plain.empty()) return std::string();
  OSTREL_TRY(const std::string blob, protector.protect(plain));
  // The stored form is the prefix followed by the Base64 of the protector's blob.
  return std::string(kProtectedPrefix) + base64_encode(blob);
}

// Writes each setting in table order as "key = value" on its own line, default values included;
// the first value that fails ends the build with its error.
Result<std::string> build_toml(const AppConfig& config, platform::SecretProtector& protector) {
  std::string out;
  for (const Setting& setting : kSettings) {
    out += setting.key;
    out += " = ";
    OSTREL_TRY_STATUS(std::visit(Overloaded{
                                     [&](std::string AppConfig::*m) -> Status {
                                       const std::string& text = config.*m;
                                       // A string that is not valid UTF-8 fails the build, since
                                       // TOML text must be UTF-8.
                                       if (!is_valid_utf8(text))
                                         return make_error(fmt::format("{}: текст не в UTF-8", setting.key));
                                       // Only smtp_password goes through conceal_password; it is
                                       // picked out by comparing member pointers.
                                       if (m == &AppConfig::smtp_password) {
                                         OSTREL_TRY(const std::string stored, conceal_password(text, protector));
                                         out += toml_basic_string(stored);
                                       } else {
                                         out += toml_basic_string(text);
                                       }
                                       return {};
                                     },
                                     [&](bool AppConfig::*m) -> Status {
                                       out += config.*m ? "true" : "false";
                                       return {};
                                     },
                                     [&](uint32_t AppConfig::*m) -> Status {
                                       // Every integer field is unsigned, so its decimal text
                                       // never has a sign.
                                       out += std::to_string(config.*m);
                                       return {};
                                     },
                                     [&](uint16_t AppConfig::*m) -> Status {
                                       out += std::to_string(config.*m);
                                       return {};
                                     },
                                 },
                                 setting.member));
    out += '\n';
  }
  return out;
}

// The line of the first byte that is not UTF-8 (a file saved in the system's code page).
size_t first_line_not_utf8(std::string_view text) {
  // Lines are counted from 1, and each piece between '\n' bytes is checked on its own; e.g. text
  // whose second line holds an invalid byte gives 2. The loop runs until start passes the end, so
  // the piece after a final '\n' is checked as well.
  size_t line = 1;
  for (size_t start = 0; start <= text.size(); ++line) {
    const size_t end = std::min(text.find('\n', start), text.size());
    if (!is_valid_utf8(text.substr(start, end - start))) return line;
    start = end + 1;
  }
  return line;
}

Result<AppConfig> load_config(const std::filesystem::path& path, platform::SecretProtector& protector,
                              std::vector<std::string>* rejected) {
  // A read failure is wrapped with the "cannot read" context and the path.
  auto bytes = read_file_bytes(path);
  if (!bytes.ok()) return std::move(bytes).error().context(fmt::format(ctx::kCannotRead, path_display(path)));
  // Encoding is checked before parsing, so a file that is not UTF-8 reports the line of its first
  // bad byte rather than a TOML error.
  if (!is_valid_utf8(*bytes)) {
    return make_error(fmt::format("текст не в кодировке UTF-8 (строка {})", first_line_not_utf8(*bytes)))
        .context(fmt::format(ctx::kCannotRead, path_display(path)));
  }
  auto parsed = parse_config(*bytes, rejected);
  if (!parsed.ok()) return std::move(parsed).error().context(kParseContext);
  AppConfig config = std::move(parsed).value();
  // The password is turned back only after a successful parse; from here on the record holds it in
  // plain form.
  config.smtp_password = reveal_password(config.smtp_password, protector);
  return config;
}

}  // namespace

std::string default_smtp_encryption() { return "starttls"; }

std::string default_server_url() { return OSTREL_SERVER_URL; }

// The overloads without a protector use the one from platform::user_secret_protector.
Result<AppConfig> AppConfig::load_from_file(const std::filesystem::path& path) {
  return load_from_file(path, platform::user_secret_protector());
}

Result<AppConfig> AppConfig::load_from_file(const std::filesystem::path& path, platform::SecretProtector& protector) {
  return load_config(path, protector, nullptr);
}

Result<ConfigLoad> AppConfig::load_tolerant(const std::filesystem::path& path) {
  return load_tolerant(path, platform::user_secret_protector());
}

Result<ConfigLoad> AppConfig::load_tolerant(const std::filesystem::path& path, platform::SecretProtector& protector) {
  ConfigLoad load;
  // load_config fills load.rejected in place while its result becomes load.config; a failed read
  // returns only the error.
  OSTREL_TRY(load.config, load_config(path, protector, &load.rejected));
  return load;
}

Status AppConfig::save_to_file(const std::filesystem::path& path) const {
  return save_to_file(path, platform::user_secret_protector());
}

Status AppConfig::save_to_file(const std::filesystem::path& path, platform::SecretProtector& protector) const {
  auto text = build_toml(*this, protector);
  if (!text.ok()) return std::move(text).error().context(kSerializeContext);
  // Parent folders are created only when the path names one; a bare file name is written in the
  // current folder.
  if (path.has_parent_path()) OSTREL_TRY_STATUS(make_directories(path.parent_path()));
  // A write failure is wrapped with the write context and the path.
  return write_file_atomic(path, *text).context(fmt::format(ctx::kWrite, path_display(path)));
}

}  // namespace ostrel::core
