// Phone-number rules: the stored local number, the display form and the forms the messenger pages take.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::core {

// A Telegram user name rather than a phone number: after trimming it begins with "@" or holds an
// ASCII Latin letter.
bool is_telegram_username(std::string_view text);

// True when the text is empty or every character equals the first one.
bool all_same_digit(std::string_view text);

// The number reduced to its ten local digits (normal mode) or to all its digits (full-number mode),
// or nothing when the text is not accepted as a phone number.
std::optional<std::string> normalize_phone(std::string_view raw, bool full_number_mode);

// A ten-digit number as +7(XXX)XXX-XX-XX; any other text unchanged.
std::string format_phone_display(std::string_view text);

// The number as the WhatsApp send link and the Telegram resolve link take it.
std::string build_whatsapp_phone_param(std::string_view number, std::string_view country_code, bool full_number_mode);

// The text typed into the Max contact search: the number with its country code and one leading "+".
std::string build_max_phone_search_query(std::string_view number, std::string_view country_code, bool full_number_mode);

}  // namespace ostrel::core
