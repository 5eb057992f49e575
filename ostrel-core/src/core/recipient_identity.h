// Who a recipient is, whatever the spelling: two entries are one person when their identities
// are equal. An identity is only for comparing; every message goes to the entry as listed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::core {

// The name a t.me (telegram.me) link points to, with or without its scheme; nothing when the
// text is no such link.
std::optional<std::string_view> telegram_link_name(std::string_view text);

// The number a link to a phone's chat names, as written in it ("79001112233", "+79001112233"):
// wa.me/…, api.whatsapp.com/send?phone=… (and web.whatsapp.com, whatsapp://send?phone=…),
// t.me/+…; with or without a scheme. Nothing when the text is no such link.
std::optional<std::string_view> phone_link_number(std::string_view text);

// A user name as Telegram allows it: Latin letters, digits and "_", a letter first, at most 32.
bool is_telegram_name(std::string_view name);

// The identity of a Telegram user name: "@", then the name without its "@" or a t.me/ link's
// prefix, in lower case. Nothing when no name is left.
std::optional<std::string> telegram_name_identity(std::string_view text);

// The number a messenger sends an entry to: the number its phone link names, or its digits
// read by normalize_phone.
std::optional<std::string> entry_phone_number(std::string_view entry, bool full_number_mode);

// The identity of a messenger recipient. A phone link is its number. With `user_names`
// (Telegram runs and the phone list) a user name (is_telegram_username) is its
// telegram_name_identity; a number is its normal form (normalize_phone: 8/+7, blanks and
// brackets do not count; in full-number mode every digit does); any other text is itself,
// trimmed.
std::string recipient_identity(std::string_view entry, bool full_number_mode, bool user_names = true);

// The identity of an e-mail address: without invisible format characters, trimmed, and folded
// by the full Unicode lower case.
std::string email_identity(std::string_view address);

}  // namespace ostrel::core
