/*
 * Checks the email screen's rules as plain function calls: clamping drag values, choosing the
 * preview's sample recipient, filling placeholders, counting characters, adding attachments, and
 * building the import and status texts and column widths. No test shares state with another. The
 * anna() helper supplies the fields that the preview cases fill in.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/email_sample.h"
#include "app/import_texts.h"
#include "ui/rules/drag_range.h"
#include "ui/rules/email_attachments.h"
#include "ui/rules/email_preview.h"
#include "ui/rules/email_texts.h"

namespace ostrel::gui::ui::rules {
namespace {

// The edge rows pin the pause range to 1..3600 and the limit range to 1..100000. The largest
// uint32_t still clamps to 3600. With DragRange{5, 3}, whose first bound exceeds its second, the
// first bound wins.
TEST(DragRange, ClampsEveryValueIntoItsRange) {
  struct Case {
    uint32_t value;
    DragRange range;
    uint32_t expected;
  };
  const Case cases[] = {
      {0, kAvitoPauseRange, 1},
      {1, kAvitoPauseRange, 1},
      {20, kAvitoPauseRange, 20},
      {3600, kAvitoPauseRange, 3600},
      {3601, kAvitoPauseRange, 3600},
      {99999, kAvitoPauseRange, 3600},
      {4294967295u, kAvitoPauseRange, 3600},
      {0, kAvitoLimitRange, 1},
      {100000, kAvitoLimitRange, 100000},
      {100001, kAvitoLimitRange, 100000},
      {50, kAvitoLimitRange, 50},
      {7, DragRange{5, 3}, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clamp_to_range(c.value, c.range), c.expected) << c.value;
    uint32_t v = c.value;
    // keep_in_range clamps in place and returns true only when the value changed: 3601 becomes
    // 3600 and returns true, while 20 stays 20 and returns false.
    EXPECT_EQ(keep_in_range(v, c.range), c.value != c.expected) << c.value;
    EXPECT_EQ(v, c.expected);
  }
}

core::EmailRecipient anna() {
  core::EmailRecipient r = core::EmailRecipient::plain("anna@mail.test");
  r.fields = {{"имя", "Анна 🌸"}, {"город", "Казань"}};
  return r;
}

TEST(EmailPreview, SampleIsTheFirstRecipientOrTheExampleAddress) {
  using app::kSampleEmail;
  using app::sample_recipient;
  // An empty list falls back to a plain recipient at kSampleEmail. Otherwise the first entry is
  // taken whole, with its fields.
  EXPECT_EQ(sample_recipient({}), core::EmailRecipient::plain(std::string(kSampleEmail)));
  EXPECT_EQ(sample_recipient({anna(), core::EmailRecipient::plain("b@mail.test")}), anna());
}

TEST(EmailPreview, FillsPlaceholdersAndReducesTheHtml) {
  struct Case {
    core::EmailRecipients list;
    std::string subject, html;
    bool empty;
    std::string shown_subject, shown_body;
  };
  // Blank subject and body give an empty preview. A field with no value fills in as nothing, and
  // {{Имя}} still finds the field имя. Paragraphs become lines joined by a line feed. A subject
  // that fills to nothing shows "(без темы)". Braces with alternatives stay as typed.
  const Case cases[] = {
      {{}, "", "", true, "", ""},
      {{anna()}, "  \t", " \n ", true, "", ""},
      {{}, "Для {{email}}", "<p>Привет, {{имя}}!</p>", false, "Для ivan@example.com", "Привет, !"},
      {{anna()},
       "{{Имя}}, скидка",
       "<p>{{город}}</p><p>{{email}}</p>",
       false,
       "Анна 🌸, скидка",
       "Казань\nanna@mail.test"},
      {{anna()}, "{{фамилия}}", "<b>x</b>", false, "(без темы)", "x"},
      {{anna()}, "{Привет|Здравствуйте}", "", false, "{Привет|Здравствуйте}", ""},
  };
  for (const Case& c : cases) {
    const PreviewTexts t = preview_texts(c.subject, c.html, app::sample_recipient(c.list));
    EXPECT_EQ(t.empty, c.empty) << c.subject;
    if (c.empty) continue;
    EXPECT_EQ(t.subject, c.shown_subject);
    EXPECT_EQ(t.body, c.shown_body);
  }
}

TEST(EmailPreview, CountsCharactersNotBytes) {
  EXPECT_EQ(char_count_text(""), "0 симв.");
  EXPECT_EQ(char_count_text("abc"), "3 симв.");
  // Six letters, a blank and one emoji make 8, however many bytes the emoji takes.
  EXPECT_EQ(char_count_text("Привет 🎉"), "8 симв.");
}

TEST(EmailAttachments, KeepsEachExactPathOnce) {
  std::vector<std::filesystem::path> list{"/a/отчёт.pdf"};
  // Only exact duplicates are dropped, within the batch or against the list, so X.txt and x.txt
  // both stay. Order of first appearance is kept.
  add_attachments(list, {"/a/отчёт.pdf", "/b/x.txt", "/b/x.txt", "/b/X.txt"});
  EXPECT_EQ(list, (std::vector<std::filesystem::path>{"/a/отчёт.pdf", "/b/x.txt", "/b/X.txt"}));
  add_attachments(list, {});
  EXPECT_EQ(list.size(), 3u);
}

TEST(EmailTexts, ImportLine) {
  using app::email_import_line;
  EXPECT_EQ(email_import_line(1, 2), "Импорт email: 1 адрес. (пропущено 2)");
  EXPECT_EQ(email_import_line(5, 0), "Импорт email: 5 адрес.");
}

TEST(EmailTexts, StripText) {
  EXPECT_EQ(smtp_strip_text(true, "  me@mail.test "), "SMTP ·   me@mail.test ");
  EXPECT_EQ(smtp_strip_text(false, "me@mail.test"), "SMTP не настроен");
}

TEST(EmailTexts, ColumnWidths) {
  struct Case {
    float body, compose, preview;
  };
  // Preview is 34% of the body, but at least 230. Compose is the body minus the preview minus 16,
  // but at least 200. For example, 1000 gives 340 and 644, and 320 gives 230 and 200.
  const Case cases[] = {
      {1000, 644, 340}, {800, 512, 272}, {500, 254, 230}, {446, 200, 230}, {320, 200, 230},
  };
  for (const Case& c : cases) {
    const EmailColumns cols = email_columns(c.body);
    EXPECT_FLOAT_EQ(cols.preview, c.preview) << c.body;
    EXPECT_FLOAT_EQ(cols.compose, c.compose) << c.body;
  }
}

}  // namespace
}  // namespace ostrel::gui::ui::rules
