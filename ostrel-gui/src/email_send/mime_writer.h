// Our MIME writer: multipart/alternative (plain text, HTML), inside multipart/mixed when the
// letter has attachments. Text parts go quoted-printable, attachments base64.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/random_source.h"
#include "core/time_format.h"
#include "email_send/mail_message.h"
#include "email_send/mailbox.h"

namespace ostrel::gui::email_send {

struct MimeAttachment {
  std::string file_name;
  std::string content_type;  // with its own parameters, e.g. "text/plain; charset=utf-8"
  std::string bytes;
};

struct MimeLetter {
  Mailbox from;
  Mailbox to;
  std::optional<Mailbox> reply_to;
  std::string subject;
  std::string text;  // UTF-8
  std::string html;  // UTF-8
  std::vector<MimeAttachment> attachments;
  std::optional<std::string> list_unsubscribe;  // the header's value, header-safe ASCII
};

// Writes the letter with Date `date` and a Message-ID and boundaries drawn from `rng`.
MailMessage write_mime_message(const MimeLetter& letter, core::SystemTime date, core::RandomSource& rng);

}  // namespace ostrel::gui::email_send
