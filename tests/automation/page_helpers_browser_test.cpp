// Page helpers on local pages in a real Chromium.
#include <gtest/gtest.h>

#include "automation/messenger_dialogues.h"
#include "automation/ok_popup.h"
#include "automation/page_input.h"
#include "automation/page_lookups.h"
#include "automation/send_buttons.h"
#include "support/browser/browser_test.h"
#include "support/files/temp_dir.h"
#include "support/runs/fast_pacing.h"

namespace ostrel::test {
namespace {

using gui::automation::ElementRef;
using gui::automation::Locator;
using gui::automation::SelectorList;
using namespace std::chrono_literals;

// session() and pages() come from BrowserTest and are static, so these helpers can be static too.
class PageHelpersTest : public BrowserTest {
 protected:
  static ElementRef find(const std::string& css) {
    auto el = session().find_element(Locator::css(css));
    EXPECT_TRUE(el.ok()) << css << ": " << el.error().full();
    // On a failed lookup the test is marked failed but keeps running with an empty ElementRef, so
    // later calls fail as assertions instead of stopping the test.
    return el.ok() ? *el : ElementRef{};
  }
  // "<unreadable>" makes a failed read show up as a text mismatch in the assertion.
  static std::string text_of(const ElementRef& el) { return session().element_text(el).value_or("<unreadable>"); }
  // The selectors a run with this data folder loads.
  static gui::automation::SelectorFile selectors_of(const TempDir& data) {
    // Selectors are reloaded on every call, so a selectors.json written into the folder mid-test
    // takes effect on the next call. A fresh TempDir yields whatever load_selectors gives for an
    // empty folder.
    auto loaded = gui::automation::load_selectors(data.path());
    EXPECT_TRUE(loaded.ok()) << loaded.error().full();
    return loaded.ok() ? *loaded : gui::automation::SelectorFile{};
  }
};

TEST_F(PageHelpersTest, LookupsBySelectorLists) {
  open("/helpers/lookups");
  EXPECT_TRUE(gui::automation::find_all_any(session(), {}).empty());
  EXPECT_TRUE(gui::automation::find_all_any(session(), {".none", "#nothing"}).empty());
  // find_all_any skips selectors that match nothing.
  EXPECT_EQ(gui::automation::find_all_any(session(), {".none", "li.row"}).size(), 3u);
  // Invalid CSS such as "li[[" is passed over rather than failing the whole lookup.
  EXPECT_EQ(gui::automation::find_all_any(session(), {"li[[", ".bubble-a"}).size(), 2u);

  EXPECT_FALSE(gui::automation::any_element_exists(session(), {}));
  EXPECT_FALSE(gui::automation::any_element_exists(session(), {".none"}));
  EXPECT_TRUE(gui::automation::any_element_exists(session(), {"div[[invalid", ".bubble-b"}));

  EXPECT_EQ(gui::automation::count_incoming(session(), {".bubble-a", ".bubble-b"}), 2u);
  // count_incoming counts only the first selector in the list that matches anything. ".bubble-a"
  // matches 2 elements, so the 5 matches of ".bubble-b" are not added on top; a sum would have
  // given 7.
  EXPECT_EQ(gui::automation::count_incoming(session(), {".none", ".bubble-b"}), 5u);
  EXPECT_EQ(gui::automation::count_incoming(session(), {".none"}), 0u);

  const SelectorList seller_keys = {R"(a[href*="/user/"])", R"(a[href*="/brands/"])"};
  auto seller = gui::automation::find_within_any(session(), find("#with-link"), seller_keys);
  ASSERT_TRUE(seller.has_value());
  EXPECT_EQ(text_of(*seller), "Продавец");
  auto brand =
      gui::automation::find_within_any(session(), find("#with-brand"), {"a[[", R"(a[href*="/user/"])", "a.brand"});
  ASSERT_TRUE(brand.has_value());
  EXPECT_EQ(text_of(*brand), "Магазин");
  // find_within_any searches only inside the given element and gives nullopt when no selector in
  // the list matches there.
  EXPECT_FALSE(gui::automation::find_within_any(session(), find("#bare"), seller_keys).has_value());
}

// The text mixes quotes, a backslash and an emoji, so it only arrives intact if insert_text_js
// escapes it correctly for the script it runs.
TEST_F(PageHelpersTest, InsertTextReplacesTheFieldsText) {
  open("/helpers/editor");
  const ElementRef editor = find("#editor");
  ASSERT_TRUE(gui::automation::insert_text_js(session(), editor, "Новый текст 🎉 \"кавычки\" ' и \\").ok());
  EXPECT_EQ(text_of(editor), "Новый текст 🎉 \"кавычки\" ' и \\");
  // select-all, delete, the deletion's input event, then the insertion's
  auto steps = pages().wait_events("edit", 4);
  // Only the first two steps and the last one are checked, because more events may come in
  // between.
  ASSERT_GE(steps.size(), 4u);
  EXPECT_EQ(steps[0]["step"], "select-all");
  EXPECT_EQ(steps[1]["step"], "delete");
  EXPECT_EQ(steps.back()["step"], "insertText");
  EXPECT_EQ(steps.back()["text"], "Новый текст 🎉 \"кавычки\" ' и \\");
}

TEST_F(PageHelpersTest, InsertTextFailsOnACoveredField) {
  open("/helpers/editor");
  const ElementRef covered = find("#covered");
  auto r = gui::automation::insert_text_js(session(), covered, "не должно появиться");
  ASSERT_FALSE(r.ok());
  // A failed focus click returns the WebDriver message prefixed with "фокус поля: ", and neither
  // field's text changes.
  EXPECT_EQ(r.error().display().rfind("фокус поля: element click intercepted", 0), 0u) << r.error().display();
  EXPECT_EQ(text_of(covered), "под крышкой");
  EXPECT_EQ(text_of(find("#editor")), "старый текст");
  // The pause gives any late events time to reach the server, so an empty list really means none
  // were sent.
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(pages().events_named("edit").empty()) << "no keys and no script after a failed focus";
}

TEST_F(PageHelpersTest, MaxMessageGoesIntoTheEditor) {
  const TempDir data;
  open("/helpers/max_editor");
  ASSERT_TRUE(gui::automation::type_max_message(session(), selectors_of(data), "Здравствуйте!").ok());
  EXPECT_EQ(text_of(find("#editor")), "Здравствуйте!");

  // With "v=none" the page has no editor, and the error is the fixed Max message.
  open("/helpers/max_editor?v=none");
  auto r = gui::automation::type_max_message(session(), selectors_of(data), "никуда");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(), "Max: редактор сообщения не найден");

  // The data folder's own file names the editor.
  data.write("selectors.json", R"({"logged_in": ["#chats"], "send_icon": ["#send"], "send_aria_en": "b",
      "send_aria_ru": "c", "max_editor": ["#elsewhere"]})");
  // Now the editor selector points at "#elsewhere", so the page's real editor is not used and
  // keeps its draft.
  open("/helpers/max_editor");
  r = gui::automation::type_max_message(session(), selectors_of(data), "мимо");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(), "Max: редактор сообщения не найден");
  EXPECT_EQ(text_of(find("#editor")), "черновик");
}

// Each variant leaves a different button reachable. A successful press is followed by exactly one
// 800 ms wait. A failure requests no wait, sends nothing, and returns an error beginning with the
// listed prefix.
TEST_F(PageHelpersTest, WhatsAppSendButtonChain) {
  const struct {
    const char* variant;
    const char* clicked;  // data-id of the pressed button; null: an error
    const char* error_prefix;
  } cases[] = {
      {"icon", "icon", nullptr},
      {"second-icon", "button-icon", nullptr},
      {"aria-en", "aria-en", nullptr},
      {"aria-ru", "aria-ru", nullptr},
      {"footer-icon", "footer-icon", nullptr},
      {"footer5", "b5", nullptr},
      {"footer4", nullptr, "Кнопка «Отправить» не найдена — обновите selectors.json"},
      {"no-footer", nullptr, "footer: no such element"},
      {"footer-icon-covered", nullptr, "click send: element click intercepted"},
  };
  const TempDir data;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    // Events from the previous variant are dropped, so wait_events sees only this page's send.
    pages().clear();
    open(std::string("/helpers/wa_send?v=") + c.variant);
    // pacing.sleeps() lists each wait that was requested, so the test checks waits without
    // depending on real timing.
    FastPacing pacing;
    auto r = gui::automation::click_send_button(session(), selectors_of(data), pacing);
    if (c.clicked) {
      ASSERT_TRUE(r.ok()) << r.error().full();
      EXPECT_EQ(pacing.sleeps(), std::vector<std::chrono::milliseconds>{800ms});
      auto sent = pages().wait_events("send", 1);
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0]["id"], c.clicked);
      // Only the fifth footer button gets the synthetic (untrusted) click.
      EXPECT_EQ(sent[0]["trusted"], std::string(c.variant) != "footer5");
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().display().rfind(c.error_prefix, 0), 0u) << r.error().display();
      EXPECT_TRUE(pacing.sleeps().empty());
      EXPECT_TRUE(pages().events_named("send").empty());
    }
  }
}

// Here a press is followed by one 900 ms wait. When the icon's click is intercepted, the
// aria-labelled button is pressed instead.
TEST_F(PageHelpersTest, MaxSendButton) {
  const struct {
    const char* variant;
    const char* clicked;
  } cases[] = {
      {"icon", "icon"}, {"svg-icon", "aria"}, {"icon-covered", "aria"}, {"aria-lower", "aria-lower"}, {"none", nullptr},
  };
  const TempDir data;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    pages().clear();
    open(std::string("/helpers/max_send?v=") + c.variant);
    FastPacing pacing;
    auto r = gui::automation::click_max_send(session(), selectors_of(data), pacing);
    if (c.clicked) {
      ASSERT_TRUE(r.ok()) << r.error().full();
      EXPECT_EQ(pacing.sleeps(), std::vector<std::chrono::milliseconds>{900ms});
      auto sent = pages().wait_events("send", 1);
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0]["id"], c.clicked);
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().display(),
                "Max: кнопка отправки не найдена (ожидался use#icon_send или aria-label «Отправить»)");
      EXPECT_TRUE(pacing.sleeps().empty());
    }
  }
}

// The OK button is matched with surrounding whitespace trimmed and case ignored, whether it is a
// plain element or a button, and the decoys are not clicked. A popup that is already there is
// found without any wait.
TEST_F(PageHelpersTest, OkPopupFoundAndClicked) {
  const struct {
    const char* query;
    const char* text;
  } cases[] = {
      {"", " Ok "},
      {"?kind=button&text=OK", "OK"},
      {"?text=%0Aok%09&decoys=1", "\nok\t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    pages().clear();
    open(std::string("/helpers/popup") + c.query);
    FastPacing pacing;
    EXPECT_TRUE(gui::automation::detect_invalid_phone_ok_button(session(), pacing));
    EXPECT_TRUE(pacing.sleeps().empty());
    auto clicked = pages().wait_events("ok", 1);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0]["text"], c.text);
  }
}

TEST_F(PageHelpersTest, OkPopupAppearingLate) {
  open("/helpers/popup?after=700");
  // The popup appears after 700 ms, so at least one 400 ms wait comes before it is found. Fewer
  // than the 16 waits used when it never shows up (see the next test) are enough.
  FastPacing pacing(4);  // each 400 ms wait takes 100 ms
  EXPECT_TRUE(gui::automation::detect_invalid_phone_ok_button(session(), pacing));
  const auto waits = pacing.sleeps();
  EXPECT_GE(waits.size(), 1u);
  EXPECT_LT(waits.size(), 16u);
  for (auto w : waits) EXPECT_EQ(w, 400ms);
  EXPECT_EQ(pages().wait_events("ok", 1).size(), 1u);
}

TEST_F(PageHelpersTest, OkPopupNeverOrOnlyLookAlikes) {
  // The look-alikes: "OKAY", Cyrillic "ОК", "O K" and "OK!".
  for (const char* query : {"?text=none", "?text=none&decoys=1"}) {
    SCOPED_TRACE(query);
    open(std::string("/helpers/popup") + query);
    FastPacing pacing;
    EXPECT_FALSE(gui::automation::detect_invalid_phone_ok_button(session(), pacing));
    // When nothing matches, exactly 16 waits of 400 ms are requested before giving up, 6400 ms in
    // all.
    EXPECT_EQ(pacing.sleeps(), std::vector<std::chrono::milliseconds>(16, 400ms));
  }
}

TEST_F(PageHelpersTest, HoverScrollsToTheElementAndMovesThePointer) {
  open("/helpers/hover");
  const ElementRef far = find("#far");
  ASSERT_TRUE(gui::automation::hover_element(session(), far).ok());
  auto hovered = pages().wait_events("hover", 1);
  ASSERT_EQ(hovered.size(), 1u);
  // The page reports that it scrolled, so hover_element brings the element into view before moving
  // the pointer.
  EXPECT_EQ(hovered[0]["scrolled"], true);
  // The button shown on hover can now be found visible and clicked.
  auto write = session().find_element_from(far, Locator::css("button.write"));
  ASSERT_TRUE(write.ok());
  EXPECT_TRUE(session().click(*write).ok());

  // A reference to no live element yields an error prefixed with "наведение мыши: ".
  auto gone = gui::automation::hover_element(session(), ElementRef{"stale-element"});
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().display().rfind("наведение мыши: ", 0), 0u) << gone.error().display();
}

}  // namespace
}  // namespace ostrel::test
