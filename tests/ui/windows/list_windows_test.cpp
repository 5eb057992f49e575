// The all-recipients and all-e-mails windows driven headless: opening from the recipients
// card, closing, the masked input, adding and removing with the statuses kept in step, the
// count word, clearing, a list of 100,000 scrolled to its end, and the address rows.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/ostrel_app.h"
#include "core/utf8.h"
#include "support/ui/ui_driver.h"
#include "support/ui/windows_ui.h"
#include "ui/kit/palette.h"
#include "ui/kit/recipients.h"
#include "ui/screens/screens.h"

namespace ostrel::test {
namespace {

namespace palette = gui::ui::palette;
using R = gui::app::RecipientStatus;
using Lines = std::vector<std::string>;

// The ImGui names of the two list windows; the driver finds items through them and the footer test
// looks the windows up by them.
constexpr const char* kWindow = "all_recips_win";
constexpr const char* kEmailWindow = "all_emails_win";
// The leading "##" keeps the label hidden in ImGui, so these strings serve only as the inputs'
// ids.
constexpr const char* kPhoneInput = "##all_recipients_input";
constexpr const char* kEmailInput = "##all_emails_input";

// Each i gives a distinct masked number, split into base-100 digit pairs: i = 123456 gives
// "+7(900)112-34-56", and i = 3 gives "+7(900)100-00-03". The numbers stay distinct for i below
// 10^8.
std::vector<std::string> numbers(size_t count) {
  std::vector<std::string> out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i)
    out.push_back(
        fmt::format("+7(9{:02})1{:02}-{:02}-{:02}", i / 1000000 % 100, i / 10000 % 100, i / 100 % 100, i % 100));
  return out;
}

// The scroll area of a window (the child whose name holds `area`).
ImGuiWindow* scroll_area(UiDriver& driver, std::string_view area) {
  ImGui::SetCurrentContext(driver.context());
  for (ImGuiWindow* window : driver.context()->Windows)
    if (window->Active && std::string_view(window->Name).find(area) != std::string_view::npos) return window;
  return nullptr;
}

// The chips' crosses, in the order drawn.
std::vector<gui::ui::ProbedItem> chip_crosses(const UiDriver& driver) {
  std::vector<gui::ui::ProbedItem> out;
  for (const auto& item : driver.items())
    if (item.label == "×" && item.window.find("all_recips_scroll") != std::string::npos) out.push_back(item);
  return out;
}

// A filled shape of the colour whose centre lies on the text's line, left of it and close.
bool dot_before(const UiDriver& driver, const DrawnText& text, ImU32 colour) {
  const float line_y = (text.min.y + text.max.y) / 2;
  for (const DrawnRect& r : driver.rects_of(colour)) {
    const ImVec2 c((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
    if (r.max.x - r.min.x <= 7 && std::fabs(c.y - line_y) <= 3 && c.x < text.min.x && text.min.x - c.x < 20)
      return true;
  }
  return false;
}

class AllRecipientsWindow : public ::testing::Test {
 protected:
  // Three frames let the window appear and lay out before the assertion.
  void open(std::vector<std::string> phones = {}) {
    app().set_phones(std::move(phones));
    app().show_all_recipients = true;
    ui.frames(3);
    ASSERT_TRUE(ui.window_drawn(kWindow));
  }
  gui::app::OstrelApp& app() { return ui.app(); }
  UiDriver& driver() { return ui.driver(); }
  // Returns the first drawn text that equals `text`, or nullopt when there is none.
  std::optional<DrawnText> drawn(std::string_view text) {
    for (const DrawnText& t : ui.driver().texts())
      if (t.text == text) return t;
    return std::nullopt;
  }
  // Returns -1 when the input item is missing or ImGui keeps no edit state for it, for example
  // when the field is not active.
  int cursor() {
    ImGui::SetCurrentContext(driver().context());
    const auto item = driver().item(kPhoneInput);
    const ImGuiInputTextState* state = item ? ImGui::GetInputTextState(item->id) : nullptr;
    return state ? state->Stb.cursor : -1;
  }

  WindowsUi ui;
};

// The card's "…  4" button shows the list's count; clicking it opens the window over the card
// page.
TEST_F(AllRecipientsWindow, OpensFromTheCardAndClosesByCrossAndDone) {
  ui.set_page([](gui::app::OstrelApp& app) { gui::ui::recipients::show(app); });
  app().set_phones(numbers(4));
  ui.frames(2);
  ui.click_in("main", "…  4");
  ui.frames(2);
  ASSERT_TRUE(ui.window_drawn(kWindow));
  EXPECT_TRUE(ui.text_drawn(numbers(4)[3])) << "the window shows the whole list";
  // "×##close" is the window's cross. Its id suffix keeps it apart from the chips' "×" items.
  ui.click_in(kWindow, "×##close");
  EXPECT_FALSE(app().show_all_recipients) << "cleared in the frame of the click";
  ui.frames(1);
  EXPECT_FALSE(ui.window_drawn(kWindow));

  ui.click_in("main", "…  4");
  ui.frames(2);
  ASSERT_TRUE(ui.window_drawn(kWindow));
  ui.click_in(kWindow, "Готово");
  EXPECT_FALSE(app().show_all_recipients);
  ui.frames(1);
  EXPECT_FALSE(ui.window_drawn(kWindow));
}

// The statuses are set after open() because set_phones may replace them; one more frame lets the
// chips pick them up.
TEST_F(AllRecipientsWindow, RemovingAChipFromTheMiddleKeepsTheOthersStatuses) {
  const Lines phones = numbers(5);
  open(phones);
  app().phone_status = {R::Sent, R::Failed, R::Pending, R::InProgress, R::Sent};
  ui.frames(1);
  const auto crosses = chip_crosses(driver());
  ASSERT_EQ(crosses.size(), 5u);
  // Removing index 2 shifts the later statuses down with their numbers: InProgress moves from
  // index 3 to index 2, and the final Sent moves from 4 to 3.
  driver().click(crosses[2].id);
  EXPECT_EQ(app().phones, (Lines{phones[0], phones[1], phones[3], phones[4]}));
  EXPECT_EQ(app().phone_status, (std::vector<R>{R::Sent, R::Failed, R::InProgress, R::Sent}));
  ui.frames(1);
  EXPECT_FALSE(drawn(phones[2]));
  const struct {
    size_t index;
    uint32_t dot;
  } chips[] = {{0, 0x2A6FDB}, {1, 0xC4574E}, {3, 0xC9D2E0}, {4, 0x2A6FDB}};
  for (const auto& c : chips) {
    const auto text = drawn(phones[c.index]);
    ASSERT_TRUE(text) << phones[c.index];
    EXPECT_TRUE(dot_before(driver(), *text, rgb_colour(c.dot))) << phones[c.index];
  }
}

// The status bar is used as the page so that its progress text can be checked before and after
// clearing.
TEST_F(AllRecipientsWindow, ClearAllOnlyForAListAndItResetsTheProgress) {
  ui.set_page([this](gui::app::OstrelApp& app) { gui::ui::statusbar::show(app, ui.fakes().ui); });
  open();
  EXPECT_FALSE(ui.item_exists("Очистить всё"));
  EXPECT_TRUE(ui.item_exists("Готово"));
  EXPECT_EQ(ui.text_colour("Все адресаты"), rgb_colour(0x16233A));
  EXPECT_EQ(ui.text_colour("+7 900 000-00-00"), rgb_colour(0x9AA3B2)) << "the empty field's hint";

  // A finished run with 3 of 3 done, 2 sent and 1 failed; the status bar reports it as "Готово · 2
  // доставлено".
  app().set_phones(numbers(3));
  app().phone_status = {R::Sent, R::Sent, R::Failed};
  app().progress_current = 3;
  app().progress_total = 3;
  app().progress_sent = 2;
  app().progress_failed = 1;
  ui.frames(2);
  EXPECT_TRUE(ui.any_text_contains("Готово · 2 доставлено")) << "the status bar's progress after a run";
  const auto clear = driver().item("Очистить всё");
  ASSERT_TRUE(clear);
  const auto text = drawn("Очистить всё");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->colour, rgb_colour(0xC4574E));
  EXPECT_FALSE(driver().rects_of(rgb_colour(0xFBEEEC)).empty());

  // Clearing empties both lists and zeroes current and total, so the status bar stops showing
  // progress. The badge then reads "0 номеров".
  ui.click_in(kWindow, "Очистить всё");
  EXPECT_TRUE(app().phones.empty());
  EXPECT_TRUE(app().phone_status.empty());
  EXPECT_EQ(app().progress_current, 0u);
  EXPECT_EQ(app().progress_total, 0u);
  ui.frames(2);
  EXPECT_FALSE(ui.any_text_contains("доставлено")) << "the status bar has no progress left";
  EXPECT_FALSE(ui.item_exists("Очистить всё"));
  EXPECT_TRUE(ui.text_drawn("0 номеров"));
}

// Each digit is typed as a separate key. The field is reformatted after every key, so the first
// "9" already gives "+7(9", and the cursor stays at the end of the text.
TEST_F(AllRecipientsWindow, TenDigitsTurnIntoTheMaskKeyByKeyWithTheCursorAtTheEnd) {
  open();
  ASSERT_TRUE(driver().click(kPhoneInput));
  const Lines expected = {"+7(9",       "+7(90",        "+7(900",        "+7(900)1",        "+7(900)12",
                          "+7(900)123", "+7(900)123-4", "+7(900)123-45", "+7(900)123-45-6", "+7(900)123-45-67"};
  const std::string digits = "9001234567";
  for (size_t i = 0; i < digits.size(); ++i) {
    driver().type(digits.substr(i, 1));
    EXPECT_EQ(app().all_recipients_input, expected[i]) << "after " << digits.substr(0, i + 1);
    // All the expected texts are ASCII, so their byte length equals their character count.
    EXPECT_EQ(cursor(), static_cast<int>(expected[i].size())) << "the cursor after the last character";
  }
  EXPECT_TRUE(app().phones.empty()) << "typing adds nothing";
}

TEST_F(AllRecipientsWindow, NamesAndLatinTextStayAsTyped) {
  open();
  // Typed key by key, a text is judged after every key; a pasted one once, whole.
  const struct {
    const char* typed;
    bool paste;
    bool full_number_mode;
    const char* kept;
  } cases[] = {
      {"@ivan_petrov", false, false, "@ivan_petrov"},
      {"  @durov", true, false, "  @durov"},
      {"  @durov", false, false, "@durov"},  // the blanks alone are no name yet
      {"ivan 900", false, false, "ivan 900"},
      {"9tg1", true, false, "9tg1"},
      {"8 900", false, false, "+7(900"},
      {"Иван", false, false, ""},
      {"+380 50 123", false, true, "+380 50 123"},
  };
  // Each case starts from an empty field with one frame drawn, clicks into the field, and ends
  // with escape so that the next case can click into it afresh.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    app().config.vip_full_number_mode = c.full_number_mode;
    app().all_recipients_input.clear();
    ui.frames(1);
    ASSERT_TRUE(driver().click(kPhoneInput));
    if (c.paste) {
      driver().paste(c.typed);
    } else {
      // Each code point is typed as one key, so multi-byte Cyrillic letters arrive whole.
      for (const char32_t ch : core::decode_utf8(c.typed)) driver().type(core::encode_utf8(std::u32string(1, ch)));
    }
    EXPECT_EQ(app().all_recipients_input, c.kept);
    driver().escape();
  }
}

// Clicking the title takes focus away from the field without adding anything; only Enter or the
// button adds.
TEST_F(AllRecipientsWindow, EnterAddsAndAClickElsewhereDoesNot) {
  open();
  ASSERT_TRUE(driver().click(kPhoneInput));
  for (const char d : std::string("9001234567")) driver().type(std::string(1, d));
  // Leaving the field by a click on the title keeps the text and adds nothing.
  const auto title = drawn("Все адресаты");
  ASSERT_TRUE(title);
  driver().click_at(ImVec2(title->min.x + 4, (title->min.y + title->max.y) / 2));
  ui.frames(1);
  EXPECT_TRUE(app().phones.empty());
  EXPECT_EQ(app().all_recipients_input, "+7(900)123-45-67");

  ASSERT_TRUE(driver().click(kPhoneInput));
  driver().press_enter();
  EXPECT_EQ(app().phones, Lines{"+7(900)123-45-67"});
  // A newly added number gets Pending, which keeps phone_status the same length as phones.
  EXPECT_EQ(app().phone_status, std::vector<R>{R::Pending});
  EXPECT_EQ(app().all_recipients_input, "");
  ui.frames(1);
  EXPECT_TRUE(ui.text_drawn("+7(900)123-45-67")) << "the new chip";
  EXPECT_TRUE(ui.text_drawn("1 номер"));

  // The button adds too; a repeat adds nothing and still empties the field.
  app().all_recipients_input = "+7(900)123-45-67";
  ui.frames(1);
  ui.click_in(kWindow, "Добавить");
  EXPECT_EQ(app().phones, Lines{"+7(900)123-45-67"});
  EXPECT_EQ(app().all_recipients_input, "");
}

// The word follows Russian plural rules: it is "номер" for 1 and 21, "номера" for 3, and "номеров"
// for 0, 11 and 112, since numbers ending in 11 to 14 take the same form as 0.
TEST_F(AllRecipientsWindow, TheBadgeWordFollowsTheCount) {
  const struct {
    size_t count;
    const char* text;
  } cases[] = {{1, "1 номер"},   {21, "21 номер"},   {3, "3 номера"},
               {0, "0 номеров"}, {11, "11 номеров"}, {112, "112 номеров"}};
  open();
  for (const auto& c : cases) {
    app().set_phones(numbers(c.count));
    ui.frames(2);
    ASSERT_TRUE(ui.text_drawn(c.text)) << c.text;
    EXPECT_EQ(ui.text_colour(c.text), rgb_colour(0x2A6FDB));
  }
  EXPECT_FALSE(driver().rects_of(rgb_colour(0xEAF1FC)).empty()) << "the badge's fill";
}

// A list holding the single name "@durov"; the empty text must be absent until the only chip is
// removed.
TEST_F(AllRecipientsWindow, RemovingTheLastChipShowsTheEmptyText) {
  open({"@durov"});
  EXPECT_FALSE(ui.text_drawn("Список пуст. Добавьте номер выше."));
  const auto crosses = chip_crosses(driver());
  ASSERT_EQ(crosses.size(), 1u);
  driver().click(crosses[0].id);
  EXPECT_TRUE(app().phones.empty());
  ui.frames(1);
  ASSERT_TRUE(ui.text_drawn("Список пуст. Добавьте номер выше."));
  EXPECT_EQ(ui.text_colour("Список пуст. Добавьте номер выше."), rgb_colour(0x9AA3B2));
}

// Drawing fewer than 60 crosses shows that only the visible chips are drawn: the first number is
// on screen and the last is not.
TEST_F(AllRecipientsWindow, AHundredThousandNumbersScrollToTheEndWhereTheLastCrossWorks) {
  const Lines phones = numbers(100000);
  open(phones);
  EXPECT_TRUE(ui.text_drawn(phones.front()));
  EXPECT_FALSE(ui.text_drawn(phones.back()));
  EXPECT_LT(chip_crosses(driver()).size(), 60u) << "only the visible chips are drawn";

  // A click at the foot of the scroll bar takes the list to its end.
  ImGuiWindow* area = scroll_area(driver(), "all_recips_scroll");
  ASSERT_NE(area, nullptr);
  ASSERT_TRUE(area->ScrollbarY);
  // The vertical scroll bar's rect is read from the scroll child's ImGui window.
  const ImRect bar = ImGui::GetWindowScrollbarRect(area, ImGuiAxis_Y);
  // (the bar's track lies 3 points inside its frame)
  driver().click_at(ImVec2(bar.GetCenter().x, bar.Max.y - 6));
  ui.frames(2);
  const auto last = drawn(phones.back());
  ASSERT_TRUE(last) << "the last chip is in view";
  const auto crosses = chip_crosses(driver());
  ASSERT_FALSE(crosses.empty());
  const auto& cross = crosses.back();
  // The last cross lies to the right of the last number's text, with vertical centres within 4
  // points, so it belongs to that chip.
  EXPECT_GT(cross.min.x, last->max.x) << "the last cross belongs to the last chip";
  EXPECT_LT(std::fabs((cross.min.y + cross.max.y) / 2 - (last->min.y + last->max.y) / 2), 4.0f);
  EXPECT_TRUE(area->InnerClipRect.Contains(ImRect(cross.min, cross.max))) << "wholly visible";

  // Removing the last chip leaves 99,999 numbers, with phones[99998] at the back and the statuses
  // shortened to match. The badge then reads "99999 номеров".
  driver().click(cross.id);
  ASSERT_EQ(app().phones.size(), 99999u);
  EXPECT_EQ(app().phones.back(), phones[99998]);
  EXPECT_EQ(app().phone_status.size(), 99999u);
  ui.frames(1);
  EXPECT_TRUE(ui.text_drawn(phones[99998]));
  EXPECT_TRUE(ui.text_drawn("99999 номеров"));
}

// Two entries are replaced by 65-character names while the count stays the same; the layout must
// be worked out again from the new widths.
TEST_F(AllRecipientsWindow, AnEntryChangedInPlaceIsLaidOutAnew) {
  open({"@a", "@b", "@c", "@d", "@e", "@f", "@g", "@h"});
  // Same count and storage: only the drawn widths tell the rows changed.
  app().phones[1] = "@" + std::string(64, 'b');
  app().phones[2] = "@" + std::string(64, 'c');
  ui.frames(2);
  const ImGuiWindow* area = scroll_area(driver(), "all_recips_scroll");
  ASSERT_NE(area, nullptr);
  const auto crosses = chip_crosses(driver());
  ASSERT_EQ(crosses.size(), 8u);
  // The 0.5 tolerance allows for fractional positions at the right edge of the clip rect.
  for (const auto& cross : crosses) EXPECT_LE(cross.max.x, area->InnerClipRect.Max.x + 0.5f) << "no chip past the row";
  // Each long chip moves to a new row, so crosses 0, 1 and 2 sit on rows that go downwards.
  EXPECT_LT(crosses[0].min.y, crosses[1].min.y) << "the long chip starts a row";
  EXPECT_LT(crosses[1].min.y, crosses[2].min.y);
}

// Each screen height gets a fresh host: 820, 640 and 480 points tall, all 1060 wide. Forty numbers
// make the recipients list long; the e-mail list stays empty.
TEST(ListWindows, TheFooterStaysInsideTheWindowOnEveryScreenHeight) {
  const struct {
    const char* window;
    bool gui::app::OstrelApp::*flag;
  } windows[] = {{kWindow, &gui::app::OstrelApp::show_all_recipients},
                 {kEmailWindow, &gui::app::OstrelApp::show_all_emails}};
  for (const float screen_h : {820.0f, 640.0f, 480.0f}) {
    for (const auto& w : windows) {
      SCOPED_TRACE(fmt::format("{} on a screen {} tall", w.window, screen_h));
      WindowsUi ui;
      ui.driver().set_display_size(ImVec2(1060, screen_h));
      ui.app().set_phones(numbers(40));
      ui.app().*w.flag = true;
      ui.frames(3);
      ImGui::SetCurrentContext(ui.driver().context());
      const ImGuiWindow* window = ImGui::FindWindowByName(w.window);
      ASSERT_NE(window, nullptr);
      const auto done = ui.driver().item(std::string(w.window) + "/Готово");
      ASSERT_TRUE(done);
      // The Done button's bottom must stay at least 24 points above the window's bottom edge, with
      // half a point of tolerance.
      EXPECT_LE(done->max.y, window->Pos.y + window->Size.y - 24 + 0.5f) << "within the window's inner margin";
    }
  }
}

// chip_width must give exactly the width that chip() draws, for every sample: masked, name,
// international, Cyrillic and one letter.
TEST(RecipientChip, ItsWidthIsKnownBeforeItIsDrawn) {
  UiDriver driver;
  const char* texts[] = {"+7(900)123-45-67", "@durov", "+380501234567", "Иван", "x"};
  std::vector<float> drawn_widths;
  driver.frame([&] {
    // The vector is cleared at the start of each frame, so only the last frame's widths are
    // compared.
    drawn_widths.clear();
    ImGui::Begin("chips");
    for (const char* t : texts) {
      gui::ui::recipients::chip(t, 0);
      drawn_widths.push_back(ImGui::GetItemRectSize().x);
      EXPECT_EQ(ImGui::GetItemRectSize().y, gui::ui::recipients::kChipHeight);
    }
    ImGui::End();
  });
  for (size_t i = 0; i < std::size(texts); ++i)
    EXPECT_FLOAT_EQ(gui::ui::recipients::chip_width(texts[i]), drawn_widths[i]) << texts[i];
}

// --- All e-mails ---

class AllEmailsWindow : public ::testing::Test {
 protected:
  // The addresses are copied into an EmailRecipients list and handed to set_emails; three frames
  // are drawn before the window is checked.
  void open(const Lines& addresses) {
    core::EmailRecipients list;
    for (const auto& a : addresses) list.push_back(a);
    app().set_emails(list);
    app().show_all_emails = true;
    ui.frames(3);
    ASSERT_TRUE(ui.window_drawn(kEmailWindow));
  }
  Lines addresses() {
    Lines out;
    for (const auto& r : app().emails) out.emplace_back(r.email);
    return out;
  }
  // The field is cleared and one frame drawn before clicking, then the whole text is typed as a
  // single input.
  void type_address(std::string_view text) {
    app().all_emails_input.clear();
    ui.frames(1);
    ASSERT_TRUE(ui.driver().click(kEmailInput));
    ui.driver().type(text);
  }
  gui::app::OstrelApp& app() { return ui.app(); }

  WindowsUi ui;
};

TEST_F(AllEmailsWindow, AddKeepsAnInvalidTextAndEmptiesTheFieldForAPresentAddress) {
  open({"Anna@Example.com"});
  EXPECT_TRUE(ui.text_drawn("Адресаты · 1"));

  // An invalid text is neither added nor reported: it stays in the field and last_error stays
  // empty.
  type_address("not-an-address");
  ui.click_in(kEmailWindow, "Добавить");
  EXPECT_EQ(addresses(), Lines{"Anna@Example.com"});
  EXPECT_EQ(app().all_emails_input, "not-an-address") << "kept for correction";
  EXPECT_FALSE(app().last_error) << "no message";

  // An address that differs only in letter case counts as already present. The list keeps the
  // original spelling, but the field is emptied.
  type_address("ANNA@example.COM");
  ui.click_in(kEmailWindow, "Добавить");
  EXPECT_EQ(addresses(), Lines{"Anna@Example.com"});
  EXPECT_EQ(app().all_emails_input, "");

  // Enter does nothing special; the button adds a new address.
  type_address("boris@example.com");
  // Unlike the phone field, Enter here leaves the text in the field and adds nothing.
  ui.driver().press_enter();
  EXPECT_EQ(addresses(), Lines{"Anna@Example.com"});
  EXPECT_EQ(app().all_emails_input, "boris@example.com");
  ui.click_in(kEmailWindow, "Добавить");
  EXPECT_EQ(addresses(), (Lines{"Anna@Example.com", "boris@example.com"}));
  // The new address is appended with Pending, so email_status stays the same length as the list.
  EXPECT_EQ(app().email_status, (std::vector<R>{R::Pending, R::Pending}));
  EXPECT_EQ(app().all_emails_input, "");
  ui.frames(1);
  EXPECT_TRUE(ui.text_drawn("Адресаты · 2"));
}

TEST_F(AllEmailsWindow, DeleteRemovesItsRowWithItsStatus) {
  open({"anna@example.com", "boris@example.com", "vera@example.com"});
  app().email_status = {R::Sent, R::Failed, R::Pending};
  ui.frames(1);
  const auto buttons = ui.driver().probe().find_all("удалить");
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(ui.text_colour("удалить"), rgb_colour(0xC4574E));
  // Deleting the middle row removes its Failed status along with it; the statuses of the other
  // rows stay with their addresses.
  ui.driver().click(buttons[1]->id);
  EXPECT_EQ(addresses(), (Lines{"anna@example.com", "vera@example.com"}));
  EXPECT_EQ(app().email_status, (std::vector<R>{R::Sent, R::Pending}));
  ui.frames(1);
  EXPECT_FALSE(ui.text_drawn("boris@example.com"));
  EXPECT_TRUE(ui.text_drawn("Адресаты · 2"));
  ui.click_in(kEmailWindow, "Готово");
  EXPECT_FALSE(app().show_all_emails);
}

// The local part of the first address is 120 "a" characters, too wide for its row, so it is cut
// and ends with an ellipsis; the short second address stays whole.
TEST_F(AllEmailsWindow, ALongAddressEndsWithAnEllipsisBeforeItsDeleteButton) {
  const std::string local(120, 'a');
  open({local + "@example.com", "vera@example.com"});
  const DrawnText* shown = nullptr;
  // The last drawn text that starts with "aaaa" is taken as the cut address.
  for (const DrawnText& t : ui.driver().texts())
    if (t.text.starts_with("aaaa")) shown = &t;
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->text.ends_with("…")) << shown->text;
  const auto buttons = ui.driver().probe().find_all("удалить");
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_LT(shown->max.x, buttons[0]->min.x);
  EXPECT_TRUE(ui.text_drawn("vera@example.com")) << "a short one stays whole";
}

TEST_F(AllEmailsWindow, StatusDotsByStatus) {
  const Lines list = {"anna@example.com", "boris@example.com", "vera@example.com", "gleb@example.com",
                      "dina@example.com"};
  open(list);
  // There are five addresses but four statuses. A row without a status, like Pending and
  // InProgress rows, gets the grey dot; only Sent rows get blue and Failed rows red.
  app().email_status = {R::Sent, R::Failed, R::Pending, R::InProgress};  // the last has no status
  ui.frames(1);
  const uint32_t dots[] = {0x2A6FDB, 0xC4574E, 0x9AA3B2, 0x9AA3B2, 0x9AA3B2};
  for (size_t i = 0; i < list.size(); ++i) {
    const DrawnText* text = nullptr;
    for (const DrawnText& t : ui.driver().texts())
      if (t.text == list[i]) text = &t;
    ASSERT_NE(text, nullptr) << list[i];
    EXPECT_EQ(text->colour, rgb_colour(0x3D4757));
    EXPECT_TRUE(dot_before(ui.driver(), *text, rgb_colour(dots[i]))) << list[i];
  }
}

// With an empty list, the header count is 0 and no delete button exists; the cross then clears
// show_all_emails.
TEST_F(AllEmailsWindow, CloseByTheCrossAndAnEmptyListLeavesThePanelBlank) {
  open({});
  EXPECT_TRUE(ui.text_drawn("Адресаты · 0"));
  EXPECT_FALSE(ui.item_exists("удалить"));
  ui.click_in(kEmailWindow, "×##close");
  EXPECT_FALSE(app().show_all_emails);
}

}  // namespace
}  // namespace ostrel::test
