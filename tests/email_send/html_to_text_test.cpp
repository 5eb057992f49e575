/*
 * Table-driven checks of html_to_text. Each case pairs an HTML fragment with the exact plain text
 * expected. The cases cover block tags that end lines, inline tags that vanish, style and script
 * bodies that are dropped, a small set of lower-case entities, collapsed blanks and empty lines,
 * and stray angle brackets.
 */
#include "email_send/html_to_text.h"

#include <gtest/gtest.h>

namespace ostrel::gui::email_send {
namespace {

TEST(HtmlToText, Cases) {
  struct Case {
    const char* name;
    std::string html;
    std::string text;
  };
  // Some rows fix the scanner's exact behaviour. A '>' inside an attribute value ends the tag, so
  // 'y"link' remains. '&amp;lt;' is decoded twice, giving '<'. A '<' with no later '>' drops
  // everything after it. Any change to the tag or entity pass shows up in these rows.
  const Case cases[] = {
      {"empty", "", ""},
      {"plain text stays", "Привет, мир", "Привет, мир"},
      {"two paragraphs", "<p>Один</p><p>Два</p>", "Один\nДва"},
      {"br in any case, with or without slash", "a<br>b<BR/>c<Br />d", "a\nb\nc\nd"},
      {"div, tr, h1, h2, li close lines",
       "<h1>H</h1><h2>S</h2><div>d</div><table><tr><td>x</td></tr></table><ul><li>1</li><li>2</li></ul>",
       "H\nS\nd\nx\n1\n2"},
      {"other tags vanish without a break", "<b>жир</b><i>ный</i> <span>текст</span>", "жирный текст"},
      {"style then bold text", "<style>p { color: red; }</style><b>Bold</b>", "Bold"},
      {"style in capitals", "<STYLE type=\"text/css\">.a{}</STYLE>после", "после"},
      {"script dropped", "до<script>if (a < b) alert('x');</script>после", "допосле"},
      {"unclosed script drops the rest", "видно<script>var x = 1; <p>не видно</p>", "видно"},
      {"lone > dropped, blanks collapse", "a > b", "a b"},
      {"lone < drops up to the next >", "a < b <i>c</i> d", "a c d"},
      {"lone < without > drops to the end", "a < b c", "a"},
      {"entities", "&nbsp;x&amp;y &lt;tag&gt; &quot;q&quot; &#39;s&#39;", "x&y <tag> \"q\" 's'"},
      {"escaped entity decodes twice", "&amp;lt;", "<"},
      {"capital entities stay", "&AMP; &Lt; &NBSP;", "&AMP; &Lt; &NBSP;"},
      {"three empty lines leave one", "a\n\n\n\nb", "a\n\nb"},
      {"blanks and tabs collapse", "a  \t b\t\tc", "a b c"},
      {"leading and trailing empty lines go", "\n\n  \n<p>x</p>\n\n", "x"},
      {"CRLF source line breaks", "a\r\nb\r\n\r\n\r\nc", "a\nb\n\nc"},
      {"no-break space is white space",
       "a\xC2\xA0\xC2\xA0"
       "b",
       "a b"},
      {"source breaks inside text are kept", "<p>строка один\nстрока два</p>", "строка один\nстрока два"},
      {"tag attributes with > end the tag early", "<a title=\"x>y\">link</a>", "y\"link"},
      {"emoji pass through", "<p>🎉 Ура!</p>", "🎉 Ура!"},
      {"paragraph break then empty line", "<p>Здравствуйте, {{имя}}!</p>\n<p>Текст письма.</p>",
       "Здравствуйте, {{имя}}!\n\nТекст письма."},
  };
  // EXPECT_EQ lets the loop go on after a failure, so one run reports every failing row, each
  // labelled by its name.
  for (const auto& c : cases) EXPECT_EQ(html_to_text(c.html), c.text) << c.name;
}

}  // namespace
}  // namespace ostrel::gui::email_send
