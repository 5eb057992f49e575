// Header fields of letters: RFC 2047 encoded words, RFC 2231 parameters, folding, the date.
// Everything written here is ASCII; control characters never reach a header.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/time_format.h"
#include "email_send/mailbox.h"

namespace ostrel::gui::email_send::mime {

// The text with invalid UTF-8 replaced by U+FFFD and every control character (C0, DEL, C1)
// and Unicode line or paragraph separator replaced by a blank.
std::string header_safe_text(std::string_view text);

// Appends "Name: text" (an unstructured field such as Subject), folded at 78 columns; text
// that is not plain printable ASCII goes as UTF-8 encoded words.
void append_unstructured(std::string& out, std::string_view name, std::string_view text);

// Appends "Name: address" or "Name: display name <address>".
void append_mailbox(std::string& out, std::string_view name, const Mailbox& mailbox);

// One MIME parameter: name="value" when the value is short printable ASCII, otherwise the
// RFC 2231 form name*=utf-8''%XX… split into name*0*, name*1*… when long.
std::vector<std::string> parameter(std::string_view name, std::string_view value);

// Appends "Name: value" followed by each parameter on a folded line of its own.
void append_with_parameters(std::string& out, std::string_view name, std::string_view value,
                            const std::vector<std::string>& params);

// Appends "Name: value" for a value of URLs in angle brackets (List-Unsubscribe), header-safe
// ASCII without blanks. A line too long for a header is folded into pieces: readers drop white
// space inside the brackets (RFC 2369).
void append_url_list(std::string& out, std::string_view name, std::string_view value);

// Appends "Name: value" unchanged; the value must already be header-safe ASCII.
void append_raw(std::string& out, std::string_view name, std::string_view value);

// The date as RFC 5322 writes it, in local time with its offset: "Tue, 09 Dec 2025 14:05:09 +0300".
std::string format_date(core::SystemTime t);

}  // namespace ostrel::gui::email_send::mime
