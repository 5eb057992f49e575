/*
 * Builds one outgoing MailMessage from a personalised letter and the campaign settings.
 * build_message parses the recipient, adds the optional unsubscribe footer to the HTML and to the
 * plain text made by html_to_text, reads each attachment, parses the sender and reply-to, and
 * hands the MimeLetter to write_mime_message. attachment_content_type and list_unsubscribe_value
 * supply header values. A recipient or sender that does not parse, or an attachment that cannot be
 * read, makes the whole letter an error.
 */
#include "email_send/letter.h"

#include "core/ascii.h"

#include <fmt/format.h>

#include <chrono>

#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/unicode_text.h"
#include "core/utf8.h"
#include "email_send/html_to_text.h"
#include "email_send/mailbox.h"
#include "email_send/mime_writer.h"

namespace ostrel::gui::email_send {
namespace {

constexpr const char* kBadRecipient = "некорректный адрес получателя: {}";
constexpr const char* kBadAttachment = "вложение {}: {}";
constexpr const char* kBadSender = "некорректный адрес отправителя: {}";
constexpr const char* kFooterHtml =
    "<hr style=\"border:none;border-top:1px solid #eee;margin:24px 0\"><p style=\"font-size:12px;color:#999\">{}</p>";

// The last path component as UTF-8, or "attachment" when there is none or it is not text.
// Control characters would end up in the header's decoded value: they become "_".
std::string attachment_file_name(const std::filesystem::path& path) {
  std::string name = core::path_to_utf8(path.filename());
  if (name.empty() || !core::is_valid_utf8(name)) return "attachment";
  std::string out;
  size_t i = 0;
  while (i < name.size()) {
    const size_t start = i;
    const char32_t cp = core::decode_next(name, i);
    // The C0 and C1 control ranges and the Unicode line and paragraph separators; "a\tb.pdf"
    // becomes "a_b.pdf".
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029)
      out += '_';
    else
      out.append(name, start, i - start);
  }
  return out;
}

}  // namespace

std::string attachment_content_type(std::string_view file_name) {
  // rfind takes the last dot, so "report.tar.zip" gives "zip"; a name without a dot, or ending in
  // one, has an empty extension and falls to application/octet-stream.
  const size_t dot = file_name.rfind('.');
  const std::string ext = dot == std::string_view::npos ? std::string() : core::ascii_lower(file_name.substr(dot + 1));
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "gif") return "image/gif";
  if (ext == "pdf") return "application/pdf";
  if (ext == "zip") return "application/zip";
  if (ext == "doc" || ext == "docx") return "application/msword";
  if (ext == "xls" || ext == "xlsx") return "application/vnd.ms-excel";
  if (ext == "txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

std::optional<std::string> list_unsubscribe_value(std::string_view text) {
  std::string uri;
  // Text starting with "http" or "mailto:" is used as the URI as it stands; other text holding '@'
  // is taken as an address and gets "mailto:"; anything else gives no header.
  if (text.starts_with("http") || text.starts_with("mailto:"))
    uri = text;
  else if (text.find('@') != std::string_view::npos)
    uri = fmt::format("mailto:{}", text);
  else
    return std::nullopt;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "<";
  for (const char ch : uri) {
    const auto c = static_cast<unsigned char>(ch);
    // Spaces, control bytes, every non-ASCII byte and the bracket and quote characters are
    // percent-encoded one byte at a time, so the value stays a single bracketed token: a space
    // becomes %20, a two-byte UTF-8 letter two escapes.
    if (c <= 0x20 || c >= 0x7F || c == '<' || c == '>' || c == '"') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  out += '>';
  return out;
}

core::Result<MailMessage> build_message(const EmailItem& item, const EmailParams& params, core::SystemTime date,
                                        core::RandomSource& rng) {
  auto to = parse_mailbox(item.to);
  // Checked before any attachment is read, so a bad recipient costs no file reads.
  if (!to.ok()) return core::make_error(fmt::format(kBadRecipient, to.error().display()));

  MimeLetter letter;
  letter.to = std::move(to).value();
  letter.html = item.html;
  std::string text_footer;
  // The footer follows the item's HTML, while the plain text is made from the item's HTML alone
  // and gets the footer as its own paragraph.
  if (params.unsubscribe) {
    letter.html += fmt::format(kFooterHtml, *params.unsubscribe);
    text_footer = fmt::format("\n\n{}", *params.unsubscribe);
  }
  letter.text = html_to_text(item.html) + text_footer;

  // Every attachment is read again on each call, so each letter carries the file's current
  // contents; one unreadable file fails the letter.
  for (const auto& path : params.attachments) {
    auto bytes = core::read_file_bytes(path);
    if (!bytes.ok())
      return core::make_error(fmt::format(kBadAttachment, core::path_display(path), bytes.error().display()));
    MimeAttachment a;
    a.file_name = attachment_file_name(path);
    a.content_type = attachment_content_type(a.file_name);
    a.bytes = std::move(bytes).value();
    letter.attachments.push_back(std::move(a));
  }

  // The sender is parsed as a bare address; a display name comes only from from_name, and only
  // when it is not blank.
  auto from = parse_address(params.smtp.from_email);
  if (!from.ok()) return core::make_error(fmt::format(kBadSender, from.error().display()));
  letter.from.address = std::move(from).value();
  if (!core::is_blank_unicode(params.smtp.from_name)) letter.from.name = params.smtp.from_name;

  letter.subject = item.subject;
  if (!core::is_blank_unicode(params.smtp.reply_to)) {
    // A reply-to that does not parse is left out instead of failing the letter.
    auto reply_to = parse_mailbox(params.smtp.reply_to);
    if (reply_to.ok()) letter.reply_to = std::move(reply_to).value();
  }
  // When list_unsubscribe_value finds neither a URI nor an '@', no header is set although the
  // footer still shows the text.
  if (params.unsubscribe) letter.list_unsubscribe = list_unsubscribe_value(*params.unsubscribe);

  return write_mime_message(letter, date, rng);
}

}  // namespace ostrel::gui::email_send
