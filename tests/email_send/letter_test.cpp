/*
 * These tests check build_message, which turns one EmailItem and EmailParams into a MailMessage.
 * EmailParams holds the sender account, attachments and unsubscribe text, and the MailMessage
 * holds envelope addresses and raw letter text. Most tests write the letters to .eml files and
 * read them back through test::summarize_letters, then compare the JSON summary: header order,
 * decoded names and subject, MIME tree, transfer encodings and defects. One test sends letters
 * through build_transport to the local test SMTP server to check folding as received. Boundaries
 * and Message-IDs come from the random source passed in, so a scripted source fixes them.
 */
#include "email_send/letter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "core/fs_path.h"
#include "email_send/smtp_transport.h"
#include "support/files/temp_dir.h"
#include "support/runs/scripted_random.h"
#include "support/servers/smtp_server.h"

namespace ostrel::gui::email_send {
namespace {

using nlohmann::json;

// Only from_email is set, because build_message refuses an empty sender (see ErrorsInTheirOrder).
// Everything else keeps its default: no attachments, no reply-to, no unsubscribe text.
EmailParams base_params() {
  EmailParams p;
  p.smtp.from_email = "sender@example.com";
  return p;
}

// The fourth EmailItem field is left at 0 in every test here.
EmailItem item(std::string to, std::string subject = "Тема", std::string html = "<p>Текст</p>") {
  return EmailItem{std::move(to), std::move(subject), std::move(html), 0};
}

// On a build error this records a test failure and returns an empty MailMessage, so the caller
// carries on and its later checks fail too. The ternary keeps error() from being called on a
// successful result.
MailMessage build_ok(const EmailItem& it, const EmailParams& p) {
  auto m = build_message(it, p, std::chrono::system_clock::now(), core::thread_random());
  EXPECT_TRUE(m.ok()) << (m.ok() ? "" : m.error().display());
  return m.ok() ? *m : MailMessage{};
}

// Python's email package's view of each letter.
std::vector<json> parse(const std::vector<MailMessage>& letters) {
  // The letters are written as 0.eml, 1.eml and so on, and summarized in one call, so summaries
  // come back in input order. dir must outlive the summarize_letters call that reads the files.
  test::TempDir dir;
  std::vector<std::filesystem::path> files;
  for (size_t i = 0; i < letters.size(); ++i) files.push_back(dir.write(std::to_string(i) + ".eml", letters[i].data));
  return test::summarize_letters(files);
}

// Replaces each run of two or more spaces with one space and leaves tabs and line breaks alone. It
// is used where the parsed display name keeps folding blanks.
std::string collapse_blanks(const std::string& s) { return std::regex_replace(s, std::regex("  +"), " "); }

// Turns each CRLF into LF so body texts compare with literals written with \n. A lone CR is left
// as it is.
std::string lf(std::string s) { return std::regex_replace(s, std::regex("\r\n"), "\n"); }

// Takes the first element of each [name, value] pair, in the order the headers appear in the
// letter.
std::vector<std::string> header_names(const json& summary) {
  std::vector<std::string> names;
  for (const auto& h : summary["headers"]) names.push_back(h[0]);
  return names;
}

// Every part of the letter, depth first, for defect checks.
void collect_defects(const json& part, std::vector<std::string>& out) {
  // Collects this part's defects first, then each child's, recursively. Leaf parts have no "parts"
  // key.
  for (const auto& d : part["defects"]) out.push_back(d);
  if (part.contains("parts"))
    for (const auto& p : part["parts"]) collect_defects(p, out);
}

// Runs the shape checks shared by most tests. They require no defect in the MIME tree or the
// headers, header bytes all ASCII, and no header line over max_header_line. They also require no
// line of the letter over 998 and no LF without a CR. The default of 78 is the recommended width;
// tests whose header values cannot fold pass 998.
void expect_clean(const json& s, int max_header_line = 78) {
  std::vector<std::string> defects;
  collect_defects(s["body"], defects);
  EXPECT_TRUE(defects.empty()) << json(defects).dump();
  EXPECT_TRUE(s["header_defects"].empty()) << s["header_defects"].dump();
  EXPECT_TRUE(s["raw_header_ascii"]);
  EXPECT_LE(s["raw_header_max_line"].get<int>(), max_header_line);
  EXPECT_LE(s["raw_max_line"].get<int>(), 998);
  EXPECT_FALSE(s["raw_bare_lf"]);
}

// A letter without attachments is multipart/alternative, with plain text first and HTML second,
// both UTF-8 in quoted-printable. The HTML part keeps the source verbatim. The plain part is the
// HTML as text, so "&amp;" comes out as "&" and each paragraph is its own line.
TEST(EmailLetter, AlternativeBodyWithoutAttachments) {
  auto p = base_params();
  p.smtp.from_name = "Отдел продаж";
  const auto m = build_ok(item("client@example.org", "Скидка", "<p>Здравствуйте!</p><p>Ждём вас &amp; друзей.</p>"), p);
  // The envelope holds the bare addresses, separate from the From and To headers.
  EXPECT_EQ(m.envelope_from, "sender@example.com");
  EXPECT_EQ(m.envelope_to, "client@example.org");
  const json s = parse({m})[0];
  expect_clean(s);
  // The list must match exactly. With empty reply_to and no unsubscribe text, neither Reply-To nor
  // List-Unsubscribe may appear.
  EXPECT_EQ(header_names(s),
            (std::vector<std::string>{"From", "To", "Subject", "Date", "Message-ID", "MIME-Version", "Content-Type"}));
  EXPECT_EQ(s["from"][0]["name"], "Отдел продаж");
  EXPECT_EQ(s["from"][0]["address"], "sender@example.com");
  EXPECT_EQ(s["to"][0]["name"], "");
  EXPECT_EQ(s["to"][0]["address"], "client@example.org");
  EXPECT_EQ(s["subject"], "Скидка");
  EXPECT_EQ(s["mime_version"], "1.0");
  EXPECT_TRUE(std::regex_match(s["message_id"].get<std::string>(), std::regex("<[0-9a-f]{32}@example\\.com>")));
  const json& body = s["body"];
  EXPECT_EQ(body["content_type"], "multipart/alternative");
  ASSERT_EQ(body["parts"].size(), 2u);
  EXPECT_EQ(body["parts"][0]["content_type"], "text/plain");
  EXPECT_EQ(body["parts"][1]["content_type"], "text/html");
  for (const auto& part : body["parts"]) {
    EXPECT_EQ(part["params"]["charset"], "utf-8");
    EXPECT_EQ(part["cte"], "quoted-printable");
  }
  EXPECT_EQ(lf(body["parts"][0]["text"]), "Здравствуйте!\nЖдём вас & друзей.");
  EXPECT_EQ(body["parts"][1]["text"], "<p>Здравствуйте!</p><p>Ждём вас &amp; друзей.</p>");
}

// With attachments the body becomes multipart/mixed: the alternative part first, then one base64
// part per file, in the order given. Each file is named both by filename and by the Content-Type
// name parameter. The names cover non-ASCII text, a long name, an emoji, mixed-case extensions and
// no extension at all.
TEST(EmailLetter, AttachmentsInsideMixedBody) {
  test::TempDir dir;
  std::string binary;
  // 131 is odd, so i*131 mod 256 passes through all 256 byte values every 256 steps, and base64
  // sees every byte value.
  for (int i = 0; i < 300000; ++i) binary += static_cast<char>((i * 131) % 256);
  struct Att {
    std::string name;
    std::string content_type;
  };
  const Att atts[] = {
      {"Отчёт за декабрь 2025 — итоги и планы на следующий год.PDF", "application/pdf"},
      {"backup.tar.gz", "application/octet-stream"},
      {"notes.txt", "text/plain"},
      {"README", "application/octet-stream"},
      {"photo.JPeG", "image/jpeg"},
      {"таблица.xlsx", "application/vnd.ms-excel"},
      {"🎉 праздник.png", "image/png"},
  };
  auto p = base_params();
  // Appending the index makes the files differ and makes each one exactly binary.size() + 1 bytes
  // long, which the size check below relies on.
  for (size_t i = 0; i < std::size(atts); ++i)
    p.attachments.push_back(dir.write(atts[i].name, binary + std::to_string(i)));
  const json s = parse({build_ok(item("a@example.org"), p)})[0];
  expect_clean(s);
  const json& body = s["body"];
  EXPECT_EQ(body["content_type"], "multipart/mixed");
  ASSERT_EQ(body["parts"].size(), 1 + std::size(atts));
  EXPECT_EQ(body["parts"][0]["content_type"], "multipart/alternative");
  EXPECT_EQ(body["parts"][0]["parts"].size(), 2u);
  for (size_t i = 0; i < std::size(atts); ++i) {
    const json& part = body["parts"][i + 1];
    // The type comes from the extension, whatever its case: ".PDF" and ".JPeG" are recognised,
    // while "README" and ".tar.gz" get application/octet-stream.
    EXPECT_EQ(part["content_type"], atts[i].content_type) << atts[i].name;
    EXPECT_EQ(part["filename"], atts[i].name);
    EXPECT_EQ(part["params"]["name"], atts[i].name);
    EXPECT_EQ(part["disposition"], "attachment");
    EXPECT_EQ(part["cte"], "base64");
    EXPECT_EQ(part["size"], binary.size() + 1);
  }
  // parts[3] is notes.txt: index 2 in atts plus one for the alternative part. Text attachments
  // carry charset=utf-8.
  EXPECT_EQ(body["parts"][3]["params"]["charset"], "utf-8");  // .txt
  // The bytes arrive unchanged.
  const std::string hash = test::run_and_capture(
      {test::kPython, "-c", "import hashlib,sys; print(hashlib.sha256(open(sys.argv[1],'rb').read()).hexdigest())",
       p.attachments[0].string()});
  // parts[1] is the first attachment. The sha256 of its decoded body must equal the sha256 Python
  // computes from the file on disk. print adds a newline, hence the appended "\n".
  EXPECT_EQ(body["parts"][1]["sha256"].get<std::string>() + "\n", hash);
}

TEST(EmailLetter, ContentTypesByExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.png", "image/png"},
      {"a.jpg", "image/jpeg"},
      {"a.jpeg", "image/jpeg"},
      {"a.gif", "image/gif"},
      {"a.pdf", "application/pdf"},
      {"a.PDF", "application/pdf"},
      {"a.zip", "application/zip"},
      {"a.doc", "application/msword"},
      {"a.docx", "application/msword"},
      {"a.xls", "application/vnd.ms-excel"},
      {"a.xlsx", "application/vnd.ms-excel"},
      {"a.txt", "text/plain; charset=utf-8"},
      {"a.TXT", "text/plain; charset=utf-8"},
      {"a.tar.gz", "application/octet-stream"},
      {"noext", "application/octet-stream"},
      {"a.", "application/octet-stream"},
      {"a.exe", "application/octet-stream"},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(attachment_content_type(name), type) << name;
}

// Subjects and display names come from imported cells: whatever they hold, the header
// section keeps its shape and the decoded values are the texts with controls as blanks.
TEST(EmailLetter, HeadersAreEncodedAndCannotBeInjected) {
  // Each row gives the raw subject, To value and sender name, then what the parsed letter must
  // show for each. The rows cover non-ASCII text and emoji, a subject long enough to fold, and a
  // comma inside a quoted name. They also cover CR LF and LF inside values, text that already
  // looks like an encoded word (it must come back literally), a name of blanks only (shown empty)
  // and a tab. Each control becomes one blank: "Sales\nX-Injected: 1" gives "Sales X-Injected: 1".
  struct Case {
    std::string subject, to, from_name;
    std::string want_subject, want_to_name, want_from_name;
  };
  const std::string long_subject =
      "Очень длинная тема письма с кириллицей и эмодзи 🎉🚀, которая не помещается в одну строку заголовка и "
      "переносится";
  const Case cases[] = {
      {"Привет 🎉", "Иван Петров <ivan@example.org>", "Велисто", "Привет 🎉", "Иван Петров", "Велисто"},
      {long_subject, "\"Petrov, Ivan\" <p@example.org>", "Shop & Co", long_subject, "Petrov, Ivan", "Shop & Co"},
      {"Тема\r\nBcc: victim@example.com", "Имя\r\nBcc: victim@example.com <x@example.org>", "Sales\nX-Injected: 1",
       "Тема  Bcc: victim@example.com", "Имя  Bcc: victim@example.com", "Sales X-Injected: 1"},
      {"=?UTF-8?B?0J/RgNC40LLQtdGC?=", "=?UTF-8?B?SGFjaw==?= <x@example.org>", "O'Brien (sales)",
       "=?UTF-8?B?0J/RgNC40LLQtdGC?=", "=?UTF-8?B?SGFjaw==?=", "O'Brien (sales)"},
      {"Plain ASCII subject", "bare@example.org", "  ", "Plain ASCII subject", "", ""},
      {"tab\there", "Ёлка 🎄 <e@example.org>", "Отдел продаж «Велисто» 🚀 и партнёры", "tab here", "Ёлка 🎄",
       "Отдел продаж «Велисто» 🚀 и партнёры"},
  };
  // All letters are summarized in one call and matched back to their rows by index.
  std::vector<MailMessage> letters;
  for (const auto& c : cases) {
    auto p = base_params();
    p.smtp.from_name = c.from_name;
    letters.push_back(build_ok(item(c.to, c.subject), p));
  }
  const auto parsed = parse(letters);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const json& s = parsed[i];
    SCOPED_TRACE(c.subject);
    expect_clean(s);
    // The header names are identical in every row, so no line break in a value produced an extra
    // header such as Bcc.
    EXPECT_EQ(header_names(s), (std::vector<std::string>{"From", "To", "Subject", "Date", "Message-ID", "MIME-Version",
                                                         "Content-Type"}));
    EXPECT_EQ(s["subject"], c.want_subject);
    EXPECT_EQ(s["to"].size(), 1u);
    // Python collapses blanks inside a display name, and keeps the folding blank between two
    // encoded words (readers that follow RFC 2047 drop it): compare with blanks collapsed.
    EXPECT_EQ(collapse_blanks(s["to"][0]["name"]), collapse_blanks(c.want_to_name));
    EXPECT_EQ(collapse_blanks(s["from"][0]["name"]), collapse_blanks(c.want_from_name));
    EXPECT_EQ(s["from"][0]["address"], "sender@example.com");
  }
}

// With p.unsubscribe set, its text is appended to the HTML after an <hr>, exactly as given. It is
// also appended to the plain part after one empty line. List-Unsubscribe is added only for a
// lower-case http(s) or mailto link or a text holding '@'. A bare address gets "mailto:", and
// blanks, non-ASCII bytes, '>' and CR LF are percent-encoded, so the value stays inside its angle
// brackets on one header.
TEST(EmailLetter, UnsubscribeFooterAndHeader) {
  struct Case {
    std::string text;
    std::optional<std::string> header;
  };
  const Case cases[] = {
      {"https://example.com/unsub?id=42&list=7", "<https://example.com/unsub?id=42&list=7>"},
      {"http://example.com/u", "<http://example.com/u>"},
      {"mailto:unsub@example.com?subject=stop", "<mailto:unsub@example.com?subject=stop>"},
      {"unsub@example.com", "<mailto:unsub@example.com>"},
      {"Отписаться можно ответом на письмо", std::nullopt},
      {"HTTPS://EXAMPLE.COM/U", std::nullopt},  // "http" must be lower case; no "@"
      {"Пишите: stop@example.com", "<mailto:%D0%9F%D0%B8%D1%88%D0%B8%D1%82%D0%B5:%20stop@example.com>"},
      {"https://example.com/a>\r\nBcc: x@example.com", "<https://example.com/a%3E%0D%0ABcc:%20x@example.com>"},
  };
  const std::string body = "<p>Текст письма</p>";
  std::vector<MailMessage> letters;
  for (const auto& c : cases) {
    auto p = base_params();
    p.unsubscribe = c.text;
    letters.push_back(build_ok(item("a@example.org", "Тема", body), p));
  }
  const auto parsed = parse(letters);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const json& s = parsed[i];
    SCOPED_TRACE(c.text);
    expect_clean(s, 998);  // the link is not folded
    if (c.header) {
      EXPECT_EQ(s["list_unsubscribe"], *c.header);
    } else {
      EXPECT_TRUE(s["list_unsubscribe"].is_null());
    }
    const json& parts = s["body"]["parts"];
    EXPECT_EQ(parts[1]["text"], body +
                                    "<hr style=\"border:none;border-top:1px solid #eee;margin:24px 0\"><p "
                                    "style=\"font-size:12px;color:#999\">" +
                                    c.text + "</p>");
    const std::string text = lf(parts[0]["text"]);
    // lf() is applied to both sides so the row whose text holds CR LF compares equal.
    EXPECT_EQ(text, "Текст письма\n\n" + lf(c.text));
  }
}

// Removes every whitespace character, for values the reader returns with folding blanks left
// inside.
std::string without_blanks(const std::string& s) { return std::regex_replace(s, std::regex("\\s+"), ""); }

// Values too long for one header line, as a real server receives them: every line keeps within
// 998 characters, and Python's email package reads each value back (with the folding blanks
// that it keeps inside a link and between the encoded words of a name).
TEST(EmailLetter, LongHeaderValuesAreFolded) {
  struct Case {
    const char* name;
    std::string unsubscribe, from_name, to, subject;
  };
  // Each value is longer than 998 characters, so none can sit on one line. They are a 2500-letter
  // token, a 1200-letter mailto body, a 1500-letter word used as a name, and a subject with 1200
  // blanks between a long word and "end".
  const std::string link = "https://example.com/unsubscribe?token=" + std::string(2500, 'a') + "&list=7";
  const std::string word(1500, 'W');
  const Case cases[] = {
      {"a long unsubscribe link", link, "Shop", "a@example.org", "Тема"},
      {"a long unsubscribe address", "mailto:stop@example.com?body=" + std::string(1200, 'b'), "Shop", "a@example.org",
       "Тема"},
      {"a sender name of one long word", "", word, "a@example.org", "Тема"},
      {"a recipient name of one long word", "", "Shop", word + " <a@example.org>", "Тема"},
      {"a subject of one long word and a long run of blanks", "", "Shop", "a@example.org",
       word + std::string(1200, ' ') + "end"},
  };
  // The letters go through a real SMTP exchange with the local server in plain mode, so folding is
  // checked on the text as the server received it.
  test::SmtpServer server("plain");
  SmtpConfig account;
  account.host = "127.0.0.1";
  account.port = server.port();
  account.encryption = "none";
  account.username = "user";
  account.password = "secret";
  auto transport = build_transport(account);
  ASSERT_TRUE(transport.ok()) << transport.error().display();
  for (const auto& c : cases) {
    auto p = base_params();
    p.smtp.from_name = c.from_name;
    if (!c.unsubscribe.empty()) p.unsubscribe = c.unsubscribe;
    // Rows with an empty unsubscribe leave p.unsubscribe unset, so those letters carry no
    // List-Unsubscribe header.
    const auto sent = (*transport)->send(build_ok(item(c.to, c.subject), p));
    ASSERT_TRUE(sent.ok()) << c.name << ": " << sent.text();
  }
  const auto got = server.messages();
  ASSERT_EQ(got.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    const json& s = got[i]["summary"];
    expect_clean(s, 998);
    // Folding also keeps to the recommended width.
    const std::string raw = server.raw_message(i);
    // head runs up to and including the CRLF that ends the last header line. The loop then
    // measures each line without its CRLF, so even folded lines must keep to 78.
    const std::string head = raw.substr(0, raw.find("\r\n\r\n") + 2);
    for (size_t start = 0, at; (at = head.find("\r\n", start)) != std::string::npos; start = at + 2)
      EXPECT_LE(at - start, 78u) << head.substr(start, 100);
    if (!c.unsubscribe.empty()) {
      EXPECT_EQ(without_blanks(s["list_unsubscribe"]), "<" + c.unsubscribe + ">");
    }
    EXPECT_EQ(without_blanks(s["from"][0]["name"]), without_blanks(c.from_name));
    EXPECT_EQ(s["to"][0]["address"], "a@example.org");
    // Only the recipient row with a display name is longer than 1000 characters; the other rows
    // have a bare address and no name to compare.
    if (c.to.size() > 1000) {
      EXPECT_EQ(without_blanks(s["to"][0]["name"]), word);
    }
    // The subject, including its 1200 blanks, must come back exactly, so folding may neither drop
    // nor add blanks.
    EXPECT_EQ(s["subject"], c.subject);
  }
}

// Reply-To appears only when reply_to holds a readable address, bare or with a display name. Blank
// or non-address text is dropped without an error, and the sender name is unaffected either way.
TEST(EmailLetter, ReplyToAndSenderName) {
  struct Case {
    std::string reply_to, from_name;
    bool has_reply_to;
  };
  const Case cases[] = {
      {"", "", false},
      {"   ", "Имя", false},
      {"support@example.com", "", true},
      {"Поддержка <support@example.com>", "", true},
      {"not an address", "", false},
  };
  std::vector<MailMessage> letters;
  for (const auto& c : cases) {
    auto p = base_params();
    p.smtp.reply_to = c.reply_to;
    p.smtp.from_name = c.from_name;
    letters.push_back(build_ok(item("a@example.org"), p));
  }
  const auto parsed = parse(letters);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].reply_to);
    const json& s = parsed[i];
    EXPECT_EQ(!s["reply_to"].empty(), cases[i].has_reply_to);
    if (cases[i].has_reply_to) {
      EXPECT_EQ(s["reply_to"][0]["address"], "support@example.com");
    }
    EXPECT_EQ(s["from"][0]["name"], cases[i].from_name);
  }
  // Row 3 keeps its display name in Reply-To as well as the address.
  EXPECT_EQ(parsed[3]["reply_to"][0]["name"], "Поддержка");
}

// When several inputs are bad, the recipient is reported first, then attachments, then the sender.
// Row 1 has all three problems and reports the recipient; the attachment row also has a bad sender
// and reports the attachment. A sender must be a bare address: a display name is refused.
TEST(EmailLetter, ErrorsInTheirOrder) {
  test::TempDir dir;
  // The file is never written, so reading it fails.
  const auto missing = dir / "нет такого.pdf";
  struct Case {
    const char* name;
    std::string to, from;
    bool with_missing_attachment;
    std::string prefix;
  };
  const Case cases[] = {
      {"bad recipient first", "not-an-address", "also bad", true, "некорректный адрес получателя: "},
      {"empty recipient", "  ", "sender@example.com", false, "некорректный адрес получателя: "},
      {"recipient with two @", "a@b@example.org", "sender@example.com", false, "некорректный адрес получателя: "},
      {"recipient with CR LF", "a@exa\r\nmple.org", "sender@example.com", false, "некорректный адрес получателя: "},
      {"recipient longer than an address may be", std::string(65, 'a') + "@example.org", "sender@example.com", false,
       "некорректный адрес получателя: имя до «@» длиннее 64 байт"},
      {"attachment before sender", "a@example.org", "bad", true, "вложение " + core::path_display(missing) + ": "},
      {"sender with a display name", "a@example.org", "Shop <sender@example.com>", false,
       "некорректный адрес отправителя: "},
      {"empty sender", "a@example.org", "", false, "некорректный адрес отправителя: "},
  };
  for (const auto& c : cases) {
    auto p = base_params();
    p.smtp.from_email = c.from;
    if (c.with_missing_attachment) p.attachments = {missing};
    const auto m = build_message(item(c.to), p, std::chrono::system_clock::now(), core::thread_random());
    ASSERT_FALSE(m.ok()) << c.name;
    EXPECT_TRUE(m.error().display().starts_with(c.prefix)) << c.name << ": " << m.error().display();
    // Together with the starts_with check, this requires a detail after the fixed prefix.
    EXPECT_GT(m.error().display().size(), c.prefix.size()) << c.name;
    // Every error must fit on one line.
    EXPECT_EQ(m.error().display().find('\n'), std::string::npos) << c.name;
  }
  // A display name with the address in angle brackets is a valid recipient.
  auto p = base_params();
  // These forms are accepted: a display name with the address in angle brackets, angle brackets
  // alone, and a local part of exactly 64 bytes (65 is refused above).
  for (const std::string& to : std::vector<std::string>{"Имя Фамилия <a@example.org>", "<a@example.org>",
                                                        std::string(64, 'a') + "@example.org"})
    EXPECT_TRUE(build_message(item(to), p, std::chrono::system_clock::now(), core::thread_random()).ok()) << to;
}

// The file is rewritten between the two builds, and each letter carries the content on disk at its
// own build. parts[1] is the .txt attachment, which the summary shows as text.
TEST(EmailLetter, AttachmentIsReadAnewForEveryLetter) {
  test::TempDir dir;
  auto p = base_params();
  p.attachments = {dir.write("price.txt", "old price")};
  const auto first = build_ok(item("a@example.org"), p);
  dir.write("price.txt", "new price");
  const auto second = build_ok(item("a@example.org"), p);
  const auto parsed = parse({first, second});
  EXPECT_EQ(parsed[0]["body"]["parts"][1]["text"], "old price");
  EXPECT_EQ(parsed[1]["body"]["parts"][1]["text"], "new price");
}

// Some file names cannot go into a header as they are. A name holding CR LF has each control
// replaced by '_', and a name that is not valid text falls back to "attachment".
TEST(EmailLetter, FileNamesWithControlsOrInvalidUtf8) {
  test::TempDir dir;
  auto p = base_params();
#ifdef _WIN32
  // Windows names hold no controls or colons; what is not text there is a lone surrogate.
  p.attachments = {test::write_file(dir.path() / (std::wstring(L"bad") + wchar_t(0xD800) + L".bin"), "y")};
  // Some file systems refuse or convert such a name; the test is then skipped rather than failed.
  if (!std::filesystem::exists(p.attachments[0]))
    GTEST_SKIP() << "this system cannot create a name with a lone surrogate (wine keeps names as UTF-8)";
  const json s = parse({build_ok(item("a@example.org"), p)})[0];
  expect_clean(s);
  EXPECT_EQ(s["body"]["parts"][1]["filename"], "attachment");
#else
  // The first name holds CR LF followed by a header-like text. The summary must show both controls
  // as '_' and only the three part headers listed below.
  p.attachments = {dir.write("evil\r\nContent-Type: text.txt", "x"), dir.write(std::string("bad\xFF.bin"), "y")};
  const json s = parse({build_ok(item("a@example.org"), p)})[0];
  expect_clean(s);
  EXPECT_EQ(s["body"]["parts"][1]["filename"], "evil__Content-Type: text.txt");
  EXPECT_EQ(s["body"]["parts"][1]["header_names"],
            (json{"Content-Type", "Content-Disposition", "Content-Transfer-Encoding"}));
  EXPECT_EQ(s["body"]["parts"][2]["filename"], "attachment");
#endif
}

// The invalid byte in the subject and in the HTML is replaced before encoding, so the letter
// parses without defects and each value comes back with a fixed replacement sequence in that
// place.
TEST(EmailLetter, InvalidUtf8BodyIsRepaired) {
  auto p = base_params();
  const json s = parse({build_ok(item("a@example.org", "bad \xFF", "<p>bad \xC3</p>"), p)})[0];
  expect_clean(s);
  EXPECT_EQ(s["subject"], "bad \xEF\xBF\xBD");
  EXPECT_EQ(s["body"]["parts"][1]["text"], "<p>bad \xEF\xBF\xBD</p>");
}

// The Message-ID and the multipart boundary are drawn from the random source passed to
// build_message. With ScriptedRandom the ID is 32 '0' digits and the boundary is "=_" followed by
// 30 '0' digits, so a scripted source makes letters reproducible.
TEST(EmailLetter, BoundariesAndIdsComeFromTheRandomSource) {
  auto p = base_params();
  test::ScriptedRandom rng;  // every draw 0
  const auto m = build_message(item("a@example.org"), p, std::chrono::system_clock::now(), rng);
  ASSERT_TRUE(m.ok());
  EXPECT_NE(m->data.find("Message-ID: <" + std::string(32, '0') + "@example.com>"), std::string::npos);
  EXPECT_NE(m->data.find("boundary=\"=_" + std::string(30, '0') + "\""), std::string::npos);
}

}  // namespace
}  // namespace ostrel::gui::email_send
