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

// The identity of a Telegram user name: "@", then the name without its "@" or a t.me/ link's
// prefix, in lower case. Nothing when no name is left.
std::optional<std::string> telegram_name_identity(std::string_view text);

// The identity of a messenger recipient. With `user_names` (Telegram runs and the phone list) a
// user name (is_telegram_username) is its telegram_name_identity; a number is its normal form
// (normalize_phone: 8/+7, blanks and brackets do not count; in full-number mode every digit
// does); any other text is itself, trimmed.
std::string recipient_identity(std::string_view entry, bool full_number_mode, bool user_names = true);

// The identity of an e-mail address: without invisible format characters, trimmed, and folded
// by the full Unicode lower case.
std::string email_identity(std::string_view address);

}  // namespace ostrel::core
