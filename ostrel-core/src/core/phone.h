// Phone-number rules: the stored local number, the display form and the forms the messenger pages take.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::core {

// A Telegram user name rather than a phone number: after trimming it begins with "@" or holds an
// ASCII Latin letter.
bool is_telegram_username(std::string_view text);

// True when the text is empty or every character equals the first one.
bool all_same_digit(std::string_view text);

// The number reduced to its ten local digits (normal mode) or to all its digits (full-number mode),
// or nothing when the text is not accepted as a phone number.
std::optional<std::string> normalize_phone(std::string_view raw, bool full_number_mode);

// The number of one line of a list, where the line may hold more than the number: a time, a
// date, an order number or a name beside it ("17:05:20 , 9001112233", "12.05.2024 8 900 111-22-33").
// A line written only as a number is read as normalize_phone reads it; otherwise the number is
// the last run of digit groups, joined as a number is written ("+7 (900) 111-22-33"), that
// normalize_phone accepts (in full-number mode, a run of 10 to 15 digits). A run that is no
// number as a whole but numbers with only blanks between them ("8 900 111-22-91 8 900 111-22-92")
// is those numbers. A date, a day and month without a year ("(12.05)", "12/05") and a time of
// day join no number. Digits of links and e-mail addresses are not numbers. Nothing when no run
// is a number.
std::optional<std::string> find_phone_in_line(std::string_view line, bool full_number_mode);

// The numbers a list takes from such a line: the number find_phone_in_line gives, or the
// numbers written side by side with only blanks between them that end the line.
std::vector<std::string> find_list_phones_in_line(std::string_view line, bool full_number_mode);

// Every number of such a line, in line order: each run of digit groups that find_phone_in_line
// would take (a sheet saved as text may hold several phone columns).
std::vector<std::string> find_phones_in_line(std::string_view line, bool full_number_mode);

// A ten-digit number as +7(XXX)XXX-XX-XX; any other text unchanged.
std::string format_phone_display(std::string_view text);

// The number as the WhatsApp send link and the Telegram resolve link take it.
std::string build_whatsapp_phone_param(std::string_view number, std::string_view country_code, bool full_number_mode);

// The text typed into the Max contact search: the number with its country code and one leading "+".
std::string build_max_phone_search_query(std::string_view number, std::string_view country_code, bool full_number_mode);

}  // namespace ostrel::core
