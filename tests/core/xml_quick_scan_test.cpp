/*
 * Checks XmlQuickScan against XmlStream as the reference. For documents the scanner covers, the
 * handler calls it makes must equal the reference's calls, whatever size pieces the input arrives
 * in. For any construct outside its scope it must report GaveUp. A handler error must stop it with
 * Failed and keep that error. Recorder turns each handler call into a string, so whole call
 * sequences compare directly.
 */
#include "core/xml_quick_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/xml_stream.h"

namespace ostrel::core {
namespace {

// Writes down every call, adjacent texts joined.
class Recorder : public XmlStreamHandler {
 public:
  Status start(const char* local, const char** attrs) override {
    std::string line = "<" + std::string(local);
    // attrs is a null-terminated run of name and value pairs.
    for (; attrs[0]; attrs += 2) line += " " + std::string(attrs[0]) + "=" + attrs[1];
    calls.push_back(line);
    return {};
  }
  Status end(const char* local) override {
    calls.push_back("/" + std::string(local));
    return {};
  }
  Status text(const char* data, size_t size) override {
    // Text is glued together, so parsers that split one text into different chunks still record
    // the same call list.
    if (calls.empty() || calls.back().rfind("T:", 0) != 0) calls.emplace_back("T:");
    calls.back().append(data, size);
    return {};
  }
  // After a restart, calls hold only what came after it.
  void restart() override { calls.clear(); }

  std::vector<std::string> calls;
};

std::vector<std::string> read_with_expat(const std::string& doc) {
  Recorder r;
  XmlStream xml("part", r);
  EXPECT_TRUE(xml.feed(doc.data(), doc.size()).ok()) << doc;
  EXPECT_TRUE(xml.finish().ok()) << doc;
  return r.calls;
}

// Feeds fixed-size pieces with a shorter last one, for example a 10-byte document in pieces of 7
// as 7 then 3. It returns at the first outcome other than Going and otherwise ends with finish.
XmlQuickScan::Outcome read_quickly(const std::string& doc, size_t piece, Recorder& r) {
  XmlQuickScan quick(r);
  for (size_t at = 0; at < doc.size(); at += piece) {
    const auto outcome = quick.feed(doc.data() + at, std::min(piece, doc.size() - at));
    if (outcome != XmlQuickScan::Outcome::Going) return outcome;
  }
  return quick.finish();
}

std::string repeated(const std::string& piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(XmlQuickScan, PlainDocumentsGiveExpatsCallsInAnyPieces) {
  const std::string cases[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<a/>",
      "\xEF\xBB\xBF<?xml version='1.0'?><x:a xmlns:x=\"urn:x\"><x:b r=\"A1\" t='s'>1</x:b></x:a>\n",
      "<sst count=\"2\"><si><t>Иван &amp; &lt;Ко&gt; &quot;q&quot; &apos;a&apos;</t></si><si><t>&#1025;&#x1F600;&#13;</t></si></sst>",
      "<a v=\"x&gt;y\tz\n&amp;&#65;\" w = 'in \"quotes\"' >text > and ]] too</a>",
      "<a>\n  <b/>\t<c></c >\n</a>\r\n",
      "<row><c r=\"A1\"><v>79001234567</v></c><c r=\"B1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> x </t></is></c></row>",
      // A text longer than what the scanner keeps back at a piece's end.
      "<t>" + repeated("Ёж &amp; ]] x &#x1F600;\t", 40) + "</t>",
  };
  for (const auto& doc : cases) {
    SCOPED_TRACE(doc);
    const auto expected = read_with_expat(doc);
    // Pieces of 1 and 7 split names, entities and multi-byte characters mid-way, exercising what
    // the scanner holds back between feeds.
    for (const size_t piece : {doc.size(), size_t{1}, size_t{7}}) {
      Recorder r;
      // Going here means the scanner handled the whole document itself.
      ASSERT_EQ(read_quickly(doc, piece, r), XmlQuickScan::Outcome::Going) << piece;
      EXPECT_EQ(r.calls, expected) << piece;
    }
  }
}

TEST(XmlQuickScan, GivesUpOnWhatItDoesNotCover) {
  const std::string cases[] = {
      "<a><!-- note --></a>",
      "<a><![CDATA[x]]></a>",
      "<!DOCTYPE a><a/>",
      "<a><?pi x?></a>",
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?><a/>",
      "  <?xml version=\"1.0\"?><a/>",
      "<a>line\r\nend</a>",
      "<a>&nbsp;</a>",
      "<a>&#0;</a>",
      "<a>bad \xFF byte</a>",
      "<a>\xED\xA0\x80</a>",  // a surrogate
      "<a>\x01</a>",
      "<a>x]]>y</a>",
      "<a b=\"1\" b=\"2\"/>",
      "<a b=\"1\"c=\"2\"/>",
      "<a b=\"<\"/>",
      "<a><b></a></b>",
      "<a>",
      "<a></a><b/>",
      "<a/>junk",
      "",
      "<Имя/>",
      "<t>" + repeated("long text ", 10) + "]]>" + repeated("x", 40) + "</t>",
      // More attributes than spreadsheet elements carry: XmlStream checks their repeats.
      "<a" +
          [] {
            // 65 attributes.
            std::string attrs;
            for (int i = 0; i < 65; ++i) attrs += " a" + std::to_string(i) + "=\"1\"";
            return attrs;
          }() +
          "/>",
  };
  for (const auto& doc : cases) {
    // An empty document gets no feed at all, only finish.
    for (const size_t piece : {doc.size() + 1, size_t{1}, size_t{7}}) {
      Recorder r;
      EXPECT_EQ(read_quickly(doc, piece, r), XmlQuickScan::Outcome::GaveUp) << doc << " in pieces of " << piece;
    }
  }
}

TEST(XmlQuickScan, HandlerErrorsEndTheReading) {
  class Refuser : public Recorder {
    Status start(const char* local, const char** attrs) override {
      if (std::string(local) == "bad") return make_error("не тот элемент");
      return Recorder::start(local, attrs);
    }
  } r;
  XmlQuickScan quick(r);
  const std::string doc = "<a><b/><bad/><c/></a>";
  // The whole document arrives in one feed, so Failed is returned from the middle of that call.
  ASSERT_EQ(quick.feed(doc.data(), doc.size()), XmlQuickScan::Outcome::Failed);
  EXPECT_EQ(quick.error().display(), "не тот элемент");
  // The refused start is not recorded, and nothing after it, not even the closing tags, reaches
  // the handler.
  EXPECT_EQ(r.calls, (std::vector<std::string>{"<a", "<b", "/b"}));
}

}  // namespace
}  // namespace ostrel::core
