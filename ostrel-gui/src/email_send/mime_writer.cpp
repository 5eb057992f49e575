/*
 * Turns a MimeLetter into a MailMessage. The envelope addresses are copied from the From and To
 * mailboxes; then come the header fields, then a multipart/alternative body with the plain part
 * before the HTML part. When the letter has attachments, that body is nested inside
 * multipart/mixed, with one base64 part per attachment. Boundaries and the Message-ID's local part
 * are random hex drawn from the caller's RandomSource. Header formatting is left to the mime
 * helpers, and this file only orders the fields and nests the parts.
 */
#include "email_send/mime_writer.h"

#include "core/base64.h"
#include "core/quoted_printable.h"
#include "core/utf8.h"
#include "email_send/mime_header.h"

namespace ostrel::gui::email_send {
namespace {

std::string random_hex(core::RandomSource& rng, size_t digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(digits);
  for (size_t i = 0; i < digits; ++i) out += kHex[rng.below(16)];
  return out;
}

// "=_" cannot occur in quoted-printable or base64 text, so the boundary never collides.
std::string make_boundary(core::RandomSource& rng) { return "=_" + random_hex(rng, 30); }

// The domain for the Message-ID: the sender's, when it is a plain ASCII host name.
std::string message_id_domain(const std::string& address) {
  // Takes the part after the last '@'. A domain with non-ASCII bytes, which parse_address allows,
  // or a missing domain falls back to "localhost", keeping the Message-ID ASCII.
  const size_t at = address.rfind('@');
  std::string domain = at == std::string::npos ? std::string() : address.substr(at + 1);
  bool plain = !domain.empty();
  for (const char c : domain)
    plain =
        plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.');
  return plain ? domain : "localhost";
}

// Invalid UTF-8 is converted lossily before encoding, so the charset=utf-8 label stays true. The
// trailing CRLF ends the part before the next boundary line.
void append_text_part(std::string& out, std::string_view subtype, std::string_view text) {
  out += "Content-Type: text/";
  out += subtype;
  out += "; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
  if (core::is_valid_utf8(text)) {
    core::append_quoted_printable_text(out, text);
  } else {
    core::append_quoted_printable_text(out, core::to_utf8_lossy(text));
  }
  out += "\r\n";
}

void append_alternative(std::string& out, const MimeLetter& letter, const std::string& boundary) {
  out += "Content-Type: multipart/alternative;\r\n boundary=\"" + boundary + "\"\r\n\r\n";
  out += "--" + boundary + "\r\n";
  append_text_part(out, "plain", letter.text);
  out += "--" + boundary + "\r\n";
  append_text_part(out, "html", letter.html);
  out += "--" + boundary + "--\r\n";
}

// Both the name and filename parameters carry the file name. Each goes through mime::parameter,
// which switches to RFC 2231 encoding for non-ASCII or long names.
void append_attachment(std::string& out, const MimeAttachment& a) {
  mime::append_with_parameters(out, "Content-Type", a.content_type, mime::parameter("name", a.file_name));
  mime::append_with_parameters(out, "Content-Disposition", "attachment", mime::parameter("filename", a.file_name));
  out += "Content-Transfer-Encoding: base64\r\n\r\n";
  core::append_base64_lines(out, a.bytes);
}

}  // namespace

MailMessage write_mime_message(const MimeLetter& letter, core::SystemTime date, core::RandomSource& rng) {
  // This is only a capacity guess: about 1.5 times the text for quoted-printable, plus 4/3 of each
  // attachment with a per-line allowance and 512 bytes for its part headers. For example, a
  // 3000-byte attachment adds 4000 + 78 + 512 = 4590.
  size_t expected = letter.text.size() * 3 / 2 + letter.html.size() * 3 / 2 + 2048;
  for (const auto& a : letter.attachments) expected += a.bytes.size() / 3 * 4 + a.bytes.size() / 38 + 512;

  MailMessage msg;
  msg.envelope_from = letter.from.address;
  msg.envelope_to = letter.to.address;
  std::string& out = msg.data;
  out.reserve(expected);

  // The header fields are written in order: From, To, optional Reply-To, Subject, Date,
  // Message-ID, MIME-Version, then optional List-Unsubscribe. The Content-Type that follows
  // belongs to the top-level part, and its blank line ends the header block.
  mime::append_mailbox(out, "From", letter.from);
  mime::append_mailbox(out, "To", letter.to);
  if (letter.reply_to) mime::append_mailbox(out, "Reply-To", *letter.reply_to);
  mime::append_unstructured(out, "Subject", letter.subject);
  mime::append_raw(out, "Date", mime::format_date(date));
  mime::append_raw(out, "Message-ID", "<" + random_hex(rng, 32) + "@" + message_id_domain(letter.from.address) + ">");
  mime::append_raw(out, "MIME-Version", "1.0");
  // A link cannot be folded inside its angle brackets: it goes on one line (up to 998 is allowed).
  if (letter.list_unsubscribe) mime::append_url_list(out, "List-Unsubscribe", *letter.list_unsubscribe);

  // With no attachments, the alternative part is the whole body. Otherwise it becomes the first
  // part of multipart/mixed, whose boundary is drawn second.
  const std::string alt_boundary = make_boundary(rng);
  if (letter.attachments.empty()) {
    append_alternative(out, letter, alt_boundary);
    return msg;
  }
  const std::string mixed = make_boundary(rng);
  out += "Content-Type: multipart/mixed;\r\n boundary=\"" + mixed + "\"\r\n\r\n";
  out += "--" + mixed + "\r\n";
  append_alternative(out, letter, alt_boundary);
  for (const auto& a : letter.attachments) {
    out += "--" + mixed + "\r\n";
    append_attachment(out, a);
  }
  out += "--" + mixed + "--\r\n";
  return msg;
}

}  // namespace ostrel::gui::email_send
