// One letter of a campaign turned into a finished MIME message.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/random_source.h"
#include "core/result.h"
#include "core/time_format.h"
#include "email_send/email_params.h"
#include "email_send/mail_message.h"

namespace ostrel::gui::email_send {

// The header name of the unsubscribe link.
inline constexpr const char* kListUnsubscribe = "List-Unsubscribe";

// Builds the letter: HTML with the unsubscribe footer, its plain-text alternative, the
// attachments of `params` (read from disk now), From, To, Subject, Reply-To and
// List-Unsubscribe, dated `date` (the caller's clock). Errors are the display texts "некорректный адрес получателя: {}",
// "вложение {}: {}" and "некорректный адрес отправителя: {}", checked in that order.
core::Result<MailMessage> build_message(const EmailItem& item, const EmailParams& params, core::SystemTime date,
                                        core::RandomSource& rng);

// The content type of an attachment by its file name's last extension (letter case ignored).
std::string attachment_content_type(std::string_view file_name);

// The List-Unsubscribe value for an unsubscribe text: "<T>" for http… and mailto: texts,
// "<mailto:T>" for a text with "@", none otherwise. Blanks, control characters, angle
// brackets, quotes and non-ASCII bytes inside are percent-encoded.
std::optional<std::string> list_unsubscribe_value(std::string_view text);

}  // namespace ostrel::gui::email_send
