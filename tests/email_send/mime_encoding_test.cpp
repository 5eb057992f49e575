/*
 * Unit checks of the encoders letters are built from: core::base64_encode and append_base64_lines,
 * core::quoted_printable_text, and the mime helpers header_safe_text, append_unstructured,
 * parameter and format_date. Exact outputs are given where the encoding is fixed. Where only a
 * shape is promised, the tests check line lengths, continuation blanks and ASCII-only bytes, and
 * two tests have Python's quopri and email.utils read the output back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "core/base64.h"
#include "core/quoted_printable.h"
#include "email_send/mime_header.h"
#include "support/files/temp_dir.h"
#include "support/processes/child_process.h"
#include "support/servers/smtp_server.h"

namespace ostrel {
namespace {

// Splits on CRLF only and always pushes the text after the last CRLF. So "a\r\nb\r\n" gives {"a",
// "b", ""}, and an empty string gives one empty element.
std::vector<std::string> crlf_lines(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t at = s.find("\r\n", start);
    if (at == std::string::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, at - start));
    start = at + 2;
  }
}

std::string repeat(std::string_view s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// These are standard base64 vectors plus a binary row holding a NUL byte. Then 1000 bytes go
// through append_base64_lines: every line except the last holds 76 characters, each line ends in
// CRLF, and the lines joined equal the one-piece encoding.
TEST(Base64, KnownVectorsAndLines) {
  const std::pair<std::string, std::string> vectors[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"},
                                                         {std::string("\0\xFF\xFE", 3), "AP/+"}};
  for (const auto& [in, out] : vectors) EXPECT_EQ(core::base64_encode(in), out) << in;

  std::string bytes;
  // 7919 is odd, so the bytes cycle through every value.
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i * 7919 % 256);
  std::string lines;
  core::append_base64_lines(lines, bytes);
  const auto split = crlf_lines(lines);
  ASSERT_GE(split.size(), 2u);
  EXPECT_EQ(split.back(), "");  // every line ends with CRLF
  std::string joined;
  for (size_t i = 0; i + 1 < split.size(); ++i) {
    if (i + 2 < split.size()) {
      EXPECT_EQ(split[i].size(), 76u);
    }
    joined += split[i];
  }
  EXPECT_EQ(joined, core::base64_encode(bytes));
  // Empty input appends nothing, not even a CRLF.
  std::string none;
  core::append_base64_lines(none, "");
  EXPECT_EQ(none, "");
}

// '=' becomes =3D, and a blank or tab before a line end is escaped. LF, CRLF and lone CR all
// become CRLF, and each non-ASCII byte becomes its own =XX. Long lines break with a soft '=' after
// 75 characters, though a line of exactly 76 stays whole. 74 letters followed by '=' break early,
// because =3D would make 77. A leading dot is left as it is.
TEST(QuotedPrintable, Cases) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"a=b", "a=3Db"},
      {"trailing blank ", "trailing blank=20"},
      {"tab\t\nnext", "tab=09\r\nnext"},
      {"lf\nand crlf\r\nand cr\rend", "lf\r\nand crlf\r\nand cr\r\nend"},
      {"ends with break\n", "ends with break\r\n"},
      {"Ё", "=D0=81"},
      {std::string(100, 'a'), std::string(75, 'a') + "=\r\n" + std::string(25, 'a')},
      {std::string(76, 'a'), std::string(76, 'a')},
      {std::string(74, 'a') + "=", std::string(74, 'a') + "=\r\n=3D"},
      {".dot first", ".dot first"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(core::quoted_printable_text(in), out) << in;
}

// Python's quopri decodes what we encode back to the text (with CRLF line ends), and no
// encoded line is longer than 76 characters or ends in a blank.
TEST(QuotedPrintable, PythonDecodesIt) {
  std::vector<std::string> texts = {
      "Здравствуйте, Иван!\nВаш заказ №42 готов = ждём вас.\n\n🎉🎉🎉",
      std::string(200, '=') + "\n" + std::string(300, 'x') + " \t",
      "строка " + repeat("ж", 150) + "\r\nещё  \r\n",
  };
  std::string edge;
  // Lines of 70 to 79 letters, followed by a two-byte character or a trailing blank, put an escape
  // right at the 76-column limit. There a soft break must not split an =XX or leave a blank at the
  // end of a line.
  for (int n = 70; n < 80; ++n)
    edge += std::string(static_cast<size_t>(n), 'b') + "é\n" + std::string(static_cast<size_t>(n), 'c') + " \n";
  texts.push_back(edge);
  test::TempDir dir;
  // Each encoded text goes into its own file. The script writes each decoded file followed by a
  // NUL, which the loop below uses to split the output back per text.
  std::vector<std::string> argv{test::kPython, "-c",
                                "import quopri,sys\n"
                                "for p in sys.argv[1:]:\n"
                                "    sys.stdout.buffer.write(quopri.decodestring(open(p,'rb').read()) + b'\\0')\n"};
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string encoded = core::quoted_printable_text(texts[i]);
    for (const auto& line : crlf_lines(encoded)) {
      EXPECT_LE(line.size(), 76u) << line;
      if (!line.empty()) {
        EXPECT_TRUE(line.back() != ' ' && line.back() != '\t') << line;
      }
    }
    argv.push_back(dir.write("t" + std::to_string(i), encoded).string());
  }
  const std::string decoded = test::run_and_capture(argv);
  size_t start = 0;
  for (const auto& text : texts) {
    const size_t end = decoded.find('\0', start);
    ASSERT_NE(end, std::string::npos);
    // quopri gives CRLF for each encoded line end, so the expected text is the input with every
    // kind of line end turned into CRLF.
    std::string expected = std::regex_replace(text, std::regex("\r\n|\r|\n"), "\r\n");
    EXPECT_EQ(decoded.substr(start, end - start), expected);
    start = end + 1;
  }
}

// header_safe_text turns each control character into one blank, including the multi-byte ones in
// the third row, so CR LF becomes two blanks. It replaces invalid bytes, turns a NUL into a blank,
// and keeps other UTF-8 such as emoji.
TEST(MimeHeader, SafeTextHasNoControls) {
  const std::pair<std::string, std::string> cases[] = {
      {"Тема\r\nBcc: x@y.z", "Тема  Bcc: x@y.z"},
      {"a\tb\x7F"
       "c",
       "a b c"},
      {"a\xC2\x85"
       "b\xE2\x80\xA8"
       "c\xE2\x80\xA9"
       "d",
       "a b c d"},
      {"bad \xFF utf", "bad \xEF\xBF\xBD utf"},
      {std::string("nul\0x", 5), "nul x"},
      {"🎉 ok", "🎉 ok"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(gui::email_send::mime::header_safe_text(in), out) << in;
}

// append_unstructured writes "Name: value" and a CRLF, and an empty value gives "Subject:" with no
// blank. ASCII text stays readable and folds at blanks. A word too long to fit a line, or text
// that already looks like an encoded word, turns the value into UTF-8 base64 encoded words. The
// output must be pure ASCII, with folded lines of at most 78 characters that each begin with a
// blank.
TEST(MimeHeader, FoldingAndEncoding) {
  struct Case {
    std::string subject;
    std::string header;  // exact, or empty to check the shape only
    bool encoded;
  };
  const Case cases[] = {
      {"Hello world", "Subject: Hello world\r\n", false},
      {"", "Subject:\r\n", false},
      {"Привет", "Subject: =?UTF-8?B?0J/RgNC40LLQtdGC?=\r\n", true},
      {"looks =?utf-8?q?encoded?=", "", true},
      {"Line\r\nBcc: evil@example.com", "Subject: Line  Bcc: evil@example.com\r\n", false},
      {std::string(100, 'x'), "", true},
      {"word " + std::string(30, 'y') + " " + std::string(30, 'z') + " " + std::string(30, 'w'), "", false},
  };
  for (const auto& c : cases) {
    std::string out;
    gui::email_send::mime::append_unstructured(out, "Subject", c.subject);
    if (!c.header.empty()) {
      EXPECT_EQ(out, c.header);
    }
    EXPECT_EQ(out.find("=?UTF-8?B?") != std::string::npos, c.encoded) << out;
    ASSERT_TRUE(out.ends_with("\r\n"));
    const auto lines = crlf_lines(out.substr(0, out.size() - 2));
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(lines[i].size(), 78u) << out;
      if (i > 0) {
        EXPECT_EQ(lines[i][0], ' ') << out;
      }
    }
    for (const char ch : out) EXPECT_LT(static_cast<unsigned char>(ch), 0x80u) << out;
  }
}

// parameter returns one or more name=value pieces. Plain ASCII is quoted, and controls become
// blanks first. A value with quotes or non-ASCII switches to name*=utf-8'' with percent-encoding,
// and a value too long for one piece is split into numbered name*0*, name*1* pieces of at most 80
// characters each.
TEST(MimeHeader, Parameters) {
  using gui::email_send::mime::parameter;
  EXPECT_EQ(parameter("filename", "report.pdf"), std::vector<std::string>{"filename=\"report.pdf\""});
  EXPECT_EQ(parameter("filename", "a \"b\".txt"), std::vector<std::string>{"filename*=utf-8''a%20%22b%22.txt"});
  EXPECT_EQ(parameter("filename", "Отчёт.pdf"),
            std::vector<std::string>{"filename*=utf-8''%D0%9E%D1%82%D1%87%D1%91%D1%82.pdf"});
  EXPECT_EQ(parameter("name", "x\r\ny"), std::vector<std::string>{"name=\"x  y\""});
  // The 20 non-ASCII bytes each take three characters as %XX, which pushes the encoded value past
  // one piece.
  const auto long_name = parameter("filename", std::string(40, 'a') + std::string(20, '\xD0') + "z");
  ASSERT_GT(long_name.size(), 1u);
  EXPECT_TRUE(long_name[0].starts_with("filename*0*=utf-8''aaaa"));
  EXPECT_TRUE(long_name[1].starts_with("filename*1*=%"));
  for (const auto& p : long_name) EXPECT_LE(p.size(), 80u);
}

// format_date writes the weekday, date, time and a numeric zone offset. Python reading it back to
// the same whole second shows that the offset matches the local time written.
TEST(MimeHeader, DateIsRfc5322) {
  const auto now = std::chrono::system_clock::now();
  const std::string date = gui::email_send::mime::format_date(now);
  EXPECT_TRUE(std::regex_match(
      date,
      std::regex(
          R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} \d\d:\d\d:\d\d [+-]\d{4})")))
      << date;
  // Python reads the same moment back, whatever the machine's time zone.
  const std::string epoch = test::run_and_capture(
      {test::kPython, "-c",
       "import sys,email.utils; print(int(email.utils.parsedate_to_datetime(sys.argv[1]).timestamp()))", date});
  EXPECT_EQ(std::stoll(epoch), std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
}

}  // namespace
}  // namespace ostrel
