// The widget kit driven like a person would: clicks and keys through the toolkit's queue,
// items found by label, and what the draw lists show.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "support/ui/ui_driver.h"
#include "ui/kit/animation.h"
#include "ui/kit/emoji.h"
#include "ui/kit/frame.h"
#include "ui/kit/layout.h"
#include "ui/kit/message.h"
#include "ui/kit/popover.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"

namespace ostrel::test {
namespace {

namespace widgets = gui::ui::widgets;
namespace emoji = gui::ui::emoji;
namespace kit = gui::ui::kit;

// Also the colour of the window behind everything (see whites_on_track), so white shapes are told
// apart by where they lie, not by colour alone.
constexpr ImU32 kWhite = rgb_colour(0xFFFFFF);
// open() in PickerTest treats the wave being drawn anywhere as the sign that the picker's popup is
// shown.
const std::string kWave = "\U0001F44B";
const std::string kFire = "\U0001F525";

// The body in a window filling the display.
template <class F>
std::function<void()> in_window(F body) {
  // The body is copied into the closure and run on every frame the driver draws, so anything the
  // body captures by reference must outlive the test's last frame.
  return [body] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    // Position and size are set before Begin on each frame, so the window starts at the display's
    // origin and fills it. NoDecoration drops the title bar, and NoSavedSettings keeps no layout
    // state from one test to the next.
    ImGui::Begin("kit", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    body();
    ImGui::End();
  };
}

// Shapes are read back by their opaque vertices: half a pixel inside a fill's edge, up to a
// pixel outside a thin stroke's.
constexpr float kEdge = 1.01f;

// True when r lies within the item's box widened by kEdge on every side. For an item spanning x 10
// to 90, a stroke starting at 9.0 passes (limit 8.99) and one starting at 8.98 fails.
bool inside(const DrawnRect& r, const gui::ui::ProbedItem& item) {
  return r.min.x >= item.min.x - kEdge && r.min.y >= item.min.y - kEdge && r.max.x <= item.max.x + kEdge &&
         r.max.y <= item.max.y + kEdge;
}

// rects_of matches by colour alone, so strokes of the same colour are dropped here. Only filled
// shapes are kept, in their original order.
std::vector<DrawnRect> filled(const std::vector<DrawnRect>& rects) {
  std::vector<DrawnRect> out;
  for (const DrawnRect& r : rects)
    if (r.filled) out.push_back(r);
  return out;
}

// --- Segment ---

class SegmentTest : public ::testing::Test {
 protected:
  // The body reads `selected` each time it runs, so a test changes it and the next frame draws the
  // new selection. Every index the segment returns is appended to clicks.
  void SetUp() override {
    ui.frame(in_window([this] {
      if (const auto got = widgets::segment(items, selected)) clicks.push_back(*got);
    }));
  }
  // White shapes on the track (the window behind is white too).
  std::vector<DrawnRect> whites_on_track() const {
    // Exactly one track shape is required. With none or several, the result stays empty, which the
    // cases with no selection read as "nothing white on the track".
    const auto track = ui.rects_of(rgb_colour(0xF1F4F9));
    std::vector<DrawnRect> out;
    if (track.size() != 1) return out;
    for (const DrawnRect& r : ui.rects_of(kWhite))
      if (r.min.x >= track[0].min.x && r.max.x <= track[0].max.x && r.min.y >= track[0].min.y) out.push_back(r);
    return out;
  }
  // The third item is disabled, and the fixture starts with "Два" selected.
  const widgets::SegmentItem items[3] = {{"Один", true}, {"Два", true}, {"Три", false}};
  size_t selected = 1;
  std::vector<size_t> clicks;
  UiDriver ui;
};

TEST_F(SegmentTest, OnlyAnEnabledSelectedItemShowsSelected) {
  struct Case {
    size_t selected;
    const char* shown;  // nullptr: none
  };
  // Indices 0 and 1 are enabled items, 2 is the disabled one, 3 is one past the end and size_t(-1)
  // is the largest index. The last three must all show no selection.
  const Case cases[] = {{0, "Один"}, {1, "Два"}, {2, nullptr}, {3, nullptr}, {size_t(-1), nullptr}};
  for (const Case& c : cases) {
    selected = c.selected;
    // One frame redraws with the new index before the draw lists are read.
    ui.frames(1);
    const auto whites = whites_on_track();
    if (c.shown == nullptr) {
      EXPECT_TRUE(whites.empty()) << c.selected;
      // No label is in the selected text colour, and the disabled "Три" keeps its own colour.
      for (const char* t : {"Один", "Два", "Три"}) EXPECT_NE(ui.text(t)->colour, rgb_colour(0x16233A)) << t;
      EXPECT_EQ(ui.text("Три")->colour, rgb_colour(0xB4BCC9));
      continue;
    }
    ASSERT_EQ(whites.size(), 1u) << c.selected;
    const auto item = ui.item(c.shown);
    ASSERT_TRUE(item);
    // The white pill spans the selected item's width within kEdge on each side.
    EXPECT_NEAR(whites[0].min.x, item->min.x, kEdge);
    EXPECT_NEAR(whites[0].max.x, item->max.x, kEdge);
    EXPECT_NEAR(item->max.y - item->min.y, 26.0f, 0.01f);
    EXPECT_TRUE(item->checked());
    EXPECT_EQ(ui.text(c.shown)->colour, rgb_colour(0x16233A));
    EXPECT_EQ(ui.text(c.shown)->font_size, 13.0f);  // 12.5 points at the nearest whole pixel
    // The soft shadow: faint black layers reaching below the white item.
    bool shadow_below = false;
    for (const DrawnRect& r : ui.rects())
      if (r.filled && (r.colour & ~IM_COL32_A_MASK) == 0 && r.max.y > whites[0].max.y) shadow_below = true;
    EXPECT_TRUE(shadow_below);
  }
  // The track behind the items.
  const auto track = filled(ui.rects_of(rgb_colour(0xF1F4F9)));
  ASSERT_EQ(track.size(), 1u);
  // The track is 32 tall, against the 26-tall items checked above.
  EXPECT_NEAR(track[0].max.y - track[0].min.y, 32.0f, kEdge);
}

TEST_F(SegmentTest, AClickOnAnEnabledItemReturnsItsIndexAndADisabledOneNothing) {
  // click finds the disabled "Три" and returns true, yet the segment returns nothing for it, so
  // clicks still holds only the 0 from "Один".
  ASSERT_TRUE(ui.click("Один"));
  EXPECT_EQ(clicks, std::vector<size_t>{0});
  ASSERT_TRUE(ui.click("Три"));
  EXPECT_EQ(clicks, std::vector<size_t>{0});
  EXPECT_TRUE(ui.item("Три")->disabled);

  ui.hover("Три");
  // Hovering the disabled item keeps the arrow cursor and draws no wash. The enabled "Один" turns
  // the cursor into a hand.
  EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Arrow);
  EXPECT_TRUE(filled(ui.rects_of(rgb_colour(0xFFFFFF, 120))).empty());
  ui.hover("Один");
  EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);
  // The hover wash of a not-selected enabled item.
  const auto wash = filled(ui.rects_of(rgb_colour(0xFFFFFF, 120)));
  // Exactly one wash is drawn, and it lies within the hovered item's box.
  ASSERT_EQ(wash.size(), 1u);
  EXPECT_TRUE(inside(wash[0], *ui.item("Один")));
}

// --- Button presets, caption, help button ---

TEST(ButtonPresets, FillsBordersTextsAndHeights) {
  UiDriver ui;
  // Counts the frames in which help_button() reports a click.
  int help = 0;
  ui.frame(in_window([&] {
    widgets::accent_button("Добавить");
    widgets::ghost_button("Журнал");
    widgets::secondary_button("Импорт");
    widgets::outline_accent_button("Шаблон");
    widgets::small_bordered_button("Очистить");
    widgets::micro_label("Предпросмотр");
    if (gui::ui::message::help_button()) ++help;
  }));
  struct Case {
    const char* label;
    ImU32 text, fill, border;  // 0: none
    float text_px, min_height;
  };
  // One row per preset: text colour, fill, border, text size in pixels and height. A 0 for fill or
  // border means none is expected.
  const Case cases[] = {
      {"Добавить", kWhite, rgb_colour(0x2A6FDB), 0, 13, 34},
      {"Журнал", rgb_colour(0x5B6675), 0, 0, 13, 32},
      {"Импорт", rgb_colour(0x5B6675), kWhite, rgb_colour(0xE3E8F0), 13, 34},
      {"Шаблон", rgb_colour(0x2A6FDB), kWhite, rgb_colour(0x2A6FDB), 13, 32},
      {"Очистить", rgb_colour(0x5B6675), kWhite, rgb_colour(0xE3E8F0), 12, 28},
  };
  for (const Case& c : cases) {
    const auto item = ui.item(c.label);
    ASSERT_TRUE(item) << c.label;
    // Heights are checked to 0.01, so presets that differ by 2 (34 against 32) cannot be confused.
    EXPECT_NEAR(item->max.y - item->min.y, c.min_height, 0.01f) << c.label;
    const auto text = ui.text(c.label);
    ASSERT_TRUE(text) << c.label;
    EXPECT_EQ(text->colour, c.text) << c.label;
    EXPECT_EQ(text->font_size, c.text_px) << c.label;
    // Every shape inside the item's box is scanned: a filled one in the fill colour, or an outline
    // in the border colour. For a 0 entry the scan looks for colour 0, so the check demands that
    // no such shape is found.
    bool has_fill = false, has_border = false;
    for (const DrawnRect& r : ui.rects()) {
      if (!inside(r, *item)) continue;
      if (r.filled && r.colour == c.fill) has_fill = true;
      if (!r.filled && r.colour == c.border) has_border = true;
    }
    EXPECT_EQ(has_fill, c.fill != 0) << c.label;
    EXPECT_EQ(has_border, c.border != 0) << c.label;
  }
  // Letter-spaced capitals (the driver reads the thin spaces back as blanks).
  const auto caption = ui.text("П Р Е Д П Р О С М О Т Р");
  ASSERT_TRUE(caption) << ui.all_text();
  EXPECT_EQ(caption->colour, rgb_colour(0x8A94A6));
  EXPECT_EQ(caption->font_size, 11.0f);

  // The help button is a 17 by 17 square.
  const auto q = ui.item("?");
  ASSERT_TRUE(q);
  EXPECT_NEAR(q->max.x - q->min.x, 17.0f, 0.01f);
  EXPECT_NEAR(q->max.y - q->min.y, 17.0f, 0.01f);
  EXPECT_EQ(ui.text("?")->colour, rgb_colour(0x141414));
  // Its ring is 21 wide, two more than the button on each side.
  const auto ring = filled(ui.rects_of(rgb_colour(0xF1F4F9)));
  ASSERT_EQ(ring.size(), 1u);
  EXPECT_NEAR(ring[0].max.x - ring[0].min.x, 21.0f, kEdge);
  int white_17 = 0;  // the button drawn before the ring that is painted behind it
  // Counts white shapes 17 wide within kEdge; exactly one is allowed.
  for (const DrawnRect& r : ui.rects_of(kWhite)) white_17 += std::abs(r.max.x - r.min.x - 17) <= kEdge ? 1 : 0;
  EXPECT_EQ(white_17, 1);
  ui.hover("?");
  EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);
  // One click on "?" makes help_button() return true exactly once.
  ui.click("?");
  EXPECT_EQ(help, 1);
}

// --- Emoji picker ---

class PickerTest : public ::testing::Test {
 protected:
  // The 40-tall Dummy moves the picker's button down from the top. The 400-tall Dummy and the text
  // after it give click_at a target far below the button, used as the outside click.
  void SetUp() override {
    ui.frame(in_window([this] {
      ImGui::Dummy(ImVec2(10, 40));
      if (const auto got = emoji::picker()) picks.push_back(*got);
      ImGui::Dummy(ImVec2(10, 400));
      ImGui::Text("Пустое место");
    }));
  }
  // The picker's button is labelled with text, so finding the wave means the popup's grid is being
  // drawn.
  bool open() const { return ui.has(kWave); }
  std::vector<std::string> picks;
  UiDriver ui;
};

TEST_F(PickerTest, TheButtonOpensAndClosesThePopupBelowIt) {
  const auto button = ui.item("Эмодзи");
  ASSERT_TRUE(button);
  EXPECT_GE(button->max.y - button->min.y, 28.0f);
  EXPECT_EQ(ui.text("Эмодзи")->colour, rgb_colour(0x5B6675));
  EXPECT_FALSE(open());

  ui.click("Эмодзи");
  ASSERT_TRUE(open());
  // The popup's top left corner at the button's bottom left corner.
  const ImGuiWindow* popup = ImGui::FindWindowByName(ui.item(kWave)->window.c_str());
  ASSERT_NE(popup, nullptr);
  EXPECT_NEAR(popup->Pos.x, button->min.x, 0.5f);
  EXPECT_NEAR(popup->Pos.y, button->max.y, 0.5f);
  EXPECT_NEAR(popup->ContentSize.x, 304.0f, 0.5f);

  // The button toggles the popup: a second click closes it and a third opens it again.
  ui.click("Эмодзи");
  EXPECT_FALSE(open());
  ui.click("Эмодзи");
  EXPECT_TRUE(open());
}

TEST_F(PickerTest, AClickOutsideOrEscapeClosesIt) {
  ui.click("Эмодзи");
  ASSERT_TRUE(open());
  // Five points into the text's box, well outside the popup.
  ui.click_at(ui.text("Пустое место")->min + ImVec2(5, 5));
  EXPECT_FALSE(open());

  ui.click("Эмодзи");
  ASSERT_TRUE(open());
  // Escape closes it too, and neither way of closing yields a pick.
  ui.escape();
  EXPECT_FALSE(open());
  EXPECT_TRUE(picks.empty());
}

TEST_F(PickerTest, ThirtyEmojiInRowsOfEightAndPicksKeepItOpen) {
  ui.click("Эмодзи");
  const auto all = emoji::list();
  // Keying on the integer top groups items on the same row. std::map orders the rows top to
  // bottom, so counts come out in row order: 8 + 8 + 8 + 6 = 30.
  std::map<int, int> per_row;  // top -> count
  float previous_x = -1, previous_y = -1;
  for (const auto& e : all) {
    const auto item = ui.item(e.text);
    ASSERT_TRUE(item) << e.uri;
    ++per_row[static_cast<int>(item->min.y)];
    // Neighbours on one row start 38 apart: a 32-wide cell plus 6 of spacing.
    if (item->min.y == previous_y) {
      EXPECT_NEAR(item->min.x - previous_x, 32 + 6, 0.5f);
    }
    previous_x = item->min.x;
    previous_y = item->min.y;
  }
  std::vector<int> counts;
  for (const auto& [top, n] : per_row) counts.push_back(n);
  EXPECT_EQ(counts, (std::vector<int>{8, 8, 8, 6}));
  // Each picture exactly 26 x 26.
  int pictures = 0;
  for (const DrawnImage& img : ui.images())
    if (std::abs(img.max.x - img.min.x - 26) < 0.01f && std::abs(img.max.y - img.min.y - 26) < 0.01f) ++pictures;
  EXPECT_EQ(pictures, 30);

  ui.hover(kWave);
  EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);
  // A pick leaves the popup open, so three picks in a row are recorded in order without reopening
  // it.
  ui.click(kWave);
  EXPECT_TRUE(open());
  ui.click(kFire);
  EXPECT_TRUE(open());
  ui.click("\u2714\uFE0F");
  EXPECT_EQ(picks, (std::vector<std::string>{kWave, kFire, "\u2714\uFE0F"}));
}

TEST(Popover, NearTheWindowsBottomItStaysInside) {
  // An 800 by 600 display; the button goes at 700,560, so a popup of at least 180 wide placed
  // below it would pass both the right and bottom edges unless it is moved.
  UiDriver ui(ImVec2(800, 600));
  ui.frame(in_window([] {
    ImGui::SetCursorScreenPos(ImVec2(700, 560));
    const widgets::Response button = widgets::secondary_button("Отложить");
    if (kit::begin_popover(ImGui::GetID("schedule_popup"), button.min, button.max, button.clicked, 180)) {
      widgets::accent_button("Запланировать");
      kit::end_popover();
    }
  }));
  ui.click("Отложить");
  ui.frames(2);
  const auto inside_button = ui.item("Запланировать");
  ASSERT_TRUE(inside_button);
  const ImGuiWindow* popup = ImGui::FindWindowByName(inside_button->window.c_str());
  ASSERT_NE(popup, nullptr);
  // The whole popup stays on the display and keeps at least the 180 passed as begin_popover's last
  // argument.
  EXPECT_LE(popup->Pos.x + popup->Size.x, 800.0f);
  EXPECT_LE(popup->Pos.y + popup->Size.y, 600.0f);
  EXPECT_GE(popup->Size.x, 180.0f);
}

// --- Insertion at the cursor, typing and pasting around emoji ---

class MessageFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.frame(in_window([this] {
      ImGui::InputTextMultiline("##message", &message, ImVec2(500, 160));
      // Read right after InputTextMultiline, so the ID is that field's. insert_at_cursor uses it
      // to find the field's cursor and selection.
      field = ImGui::GetItemID();
      if (const auto got = emoji::picker()) gui::ui::message::insert_at_cursor(message, field, *got);
    }));
  }
  // The picker is opened only when the emoji is not already shown, because clicking the button
  // while it is open would close it.
  void pick(const std::string& e) {
    if (!ui.has(e)) ui.click("Эмодзи");
    ASSERT_TRUE(ui.click(e));
  }
  static void expect_clean(const std::string& text) {
    EXPECT_TRUE(core::is_valid_utf8(text));
    // U+FFFD is searched as its UTF-8 bytes.
    EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << "U+FFFD in " << text;
    EXPECT_EQ(text.find('\0'), std::string::npos) << "NUL in the text";
  }
  std::string message = "Привет мир";
  ImGuiID field = 0;
  UiDriver ui;
};

// The field was never clicked, so each pick goes at the end, in pick order.
TEST_F(MessageFieldTest, ANeverFocusedFieldGetsTheEmojiAppended) {
  pick(kWave);
  EXPECT_EQ(message, "Привет мир" + kWave);
  pick(kFire);
  EXPECT_EQ(message, "Привет мир" + kWave + kFire);
}

TEST_F(MessageFieldTest, ASelectionGetsTheEmojiInFrontAndTheCursorRightAfterIt) {
  // Ctrl+Home goes to the start. Seven right arrows pass "Привет " (six letters and a blank), and
  // three shift-right arrows select "мир".
  ASSERT_TRUE(ui.click("##message"));
  ui.key(ImGuiKey_Home, ImGuiMod_Ctrl);
  for (int i = 0; i < 7; ++i) ui.key(ImGuiKey_RightArrow);                  // after "Привет "
  for (int i = 0; i < 3; ++i) ui.key(ImGuiKey_RightArrow, ImGuiMod_Shift);  // "мир" selected
  pick(kWave);
  EXPECT_EQ(message, "Привет " + kWave + "мир");
  const ImGuiInputTextState* state = ImGui::GetInputTextState(field);
  ASSERT_NE(state, nullptr);
  // The cursor is right after the inserted wave and no selection is left, so the next pick lands
  // after it.
  EXPECT_EQ(state->Stb.cursor, 8);
  EXPECT_EQ(state->Stb.select_start, state->Stb.select_end);
  // A second pick goes right after the first.
  pick(kFire);
  EXPECT_EQ(message, "Привет " + kWave + kFire + "мир");
  expect_clean(message);
}

TEST_F(MessageFieldTest, TypingAndPastingAroundEmojiLeavesNoReplacementCharacterOrNul) {
  // Trace: Ctrl+End, then "а👍б" is typed after 🚀. Two left arrows go back past б and 👍, and the
  // paste lands between а and 👍. Ctrl+Home and one right arrow go after "С". "💬" is typed and
  // Backspace removes it, then Delete removes "к", giving "Сидка".
  message = "Скидка 🎉\nЗвоните ✔️ 🚀";
  // One frame lets the field show the new text before it is clicked.
  ui.frames(1);
  ASSERT_TRUE(ui.click("##message"));
  ui.key(ImGuiKey_End, ImGuiMod_Ctrl);
  ui.type("а👍б");
  ui.key(ImGuiKey_LeftArrow);
  ui.key(ImGuiKey_LeftArrow);
  ui.paste("🔥 и ✔️\nещё");
  ui.key(ImGuiKey_Home, ImGuiMod_Ctrl);
  ui.key(ImGuiKey_RightArrow);
  ui.type("💬");
  ui.key(ImGuiKey_Backspace);
  ui.key(ImGuiKey_Delete);
  ui.frames(2);
  expect_clean(message);
  EXPECT_EQ(message, "Сидка 🎉\nЗвоните ✔️ 🚀а🔥 и ✔️\nещё👍б");
}

// --- Rich text ---

TEST(RichText, WordsAsLabelsAndEmojiAsSquarePictures) {
  UiDriver ui;
  // A word, a blank and two waves in a row.
  std::string text = "Привет " + kWave + kWave;
  ui.frame(in_window([&] {
    ImGui::PushItemWidth(300);
    emoji::rich_text(text, 12.5f, rgb_colour(0x16233A));
  }));
  const auto word = ui.text("Привет");
  ASSERT_TRUE(word);
  EXPECT_EQ(word->colour, rgb_colour(0x16233A));
  // Each wave becomes a 15.5 square picture, the second starting exactly where the first ends,
  // both to the right of the word.
  ASSERT_EQ(ui.images().size(), 2u);
  for (const DrawnImage& img : ui.images()) {
    EXPECT_FLOAT_EQ(img.max.x - img.min.x, 15.5f);
    EXPECT_FLOAT_EQ(img.max.y - img.min.y, 15.5f);
  }
  EXPECT_FLOAT_EQ(ui.images()[1].min.x, ui.images()[0].max.x);  // no spacing between items
  EXPECT_GT(ui.images()[0].min.x, word->min.x);

  // Line feeds show as blanks: one line; the bare check mark stays text.
  text = "раз\nдва \u2714 и \u2714\uFE0F";
  ui.frames(1);
  EXPECT_TRUE(ui.text("раз два"));
  EXPECT_TRUE(ui.text("\u2714"));
  EXPECT_EQ(ui.images().size(), 1u);
}

TEST(RichText, WrapsBetweenWordsWithRowsThreePointsApart) {
  UiDriver ui;
  const std::string text = "один два три четыре пять шесть семь восемь девять десять";
  ui.frame(in_window([&] {
    ImGui::BeginChild("narrow", ImVec2(120, 300));
    emoji::rich_text(text, 12.5f, rgb_colour(0x16233A));
    ImGui::EndChild();
  }));
  std::vector<float> tops;
  for (const DrawnText& t : ui.texts())
    if (tops.empty() || t.min.y > tops.back() + 1) tops.push_back(t.min.y);
  ASSERT_GE(tops.size(), 3u);
  // No word passes the 120-wide child's right side, allowing both window paddings and one pixel.
  for (const DrawnText& t : ui.texts()) EXPECT_LE(t.max.x, ImGui::GetStyle().WindowPadding.x * 2 + 120 + 1) << t.text;
  const float line = tops[1] - tops[0];
  EXPECT_NEAR(line, 13.0f + 3.0f, 1.0f);  // the 13-pixel font's line and 3 points
}

// --- Foundation helpers ---

TEST(FrameHelper, PaintsFillAndBorderAroundContentWithItsMargins) {
  UiDriver ui;
  ImRect outer;
  ui.frame(in_window([&] {
    ImGui::SetCursorScreenPos(ImVec2(40, 50));
    // A white card placed at 40,50 and fixed at 300 wide; end() returns its outer rectangle.
    kit::Frame card(kit::kWhiteCard, {.width = 300});
    kit::label("Карточка", {13, rgb_colour(0x16233A)});
    ImGui::Dummy(ImVec2(100, 20));
    widgets::accent_button("Внутри");
    outer = card.end();
    widgets::ghost_button("После");
  }));
  EXPECT_FLOAT_EQ(outer.Min.x, 40);
  EXPECT_FLOAT_EQ(outer.Min.y, 50);
  EXPECT_FLOAT_EQ(outer.GetWidth(), 300);
  const auto title = ui.text("Карточка");
  ASSERT_TRUE(title);
  EXPECT_NEAR(title->min.x, 60, 1.0f);  // 20 points in
  std::vector<DrawnRect> card;
  for (const DrawnRect& r : ui.rects_of(kWhite))
    if (std::abs(r.min.x - 40) <= kEdge) card.push_back(r);
  ASSERT_EQ(card.size(), 1u);
  EXPECT_NEAR(card[0].max.x, 340, kEdge);
  EXPECT_NEAR(card[0].min.y, 50, kEdge);
  EXPECT_NEAR(card[0].max.y, outer.Max.y, kEdge);
  bool border = false;
  // The border is an outline in the border colour along the card's left edge.
  for (const DrawnRect& r : ui.rects())
    border |= r.colour == rgb_colour(0xE9EDF4) && !r.filled && std::abs(r.min.x - 40) <= kEdge;
  EXPECT_TRUE(border);
  // Content drawn before its frame is still seen in front of it.
  const auto inner = ui.rects_of(rgb_colour(0x2A6FDB));
  // The accent button's fill appears once and starts at 60, 20 in from the card's left edge like
  // the title.
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_NEAR(inner[0].min.x, 60, kEdge);
  EXPECT_NEAR(outer.Max.y, ui.item("Внутри")->max.y + 18, 0.5f);
  // The content's bottom plus 18 points is the card's bottom, and the next item follows it.
  EXPECT_GT(ui.item("После")->min.y, outer.Max.y);
}

TEST(Layout, WrapRowAndRightToLeftPlaceByMeasuredSizes) {
  UiDriver ui;
  ui.frame(in_window([&] {
    ImGui::BeginChild("row", ImVec2(260, 200));
    // 8 of spacing on both axes in a 260-wide child. 100 + 8 + 100 = 208 fits, while a third item
    // would need 316, so the row holds two items each.
    kit::WrapRow row(ImVec2(8, 8));
    for (const char* name : {"A1", "A2", "A3", "A4", "A5"}) {
      row.place(ImVec2(100, 20));
      ImGui::Button(name, ImVec2(100, 20));
    }
    row.end();
    // Items are placed from the right edge leftwards, 8 apart; the first placed, "Помощь", ends up
    // rightmost.
    kit::RightToLeft group(8, 34);
    for (const char* name : {"Помощь", "История"}) {
      group.place(widgets::button_size(name, widgets::preset(widgets::Preset::Ghost)));
      widgets::ghost_button(name);
    }
    ImGui::EndChild();
  }));
  EXPECT_EQ(ui.item("A1")->min.y, ui.item("A2")->min.y);
  // Rows are 20 + 8 = 28 apart, so A3 starts the second row under A1 and A5 the third at +56.
  EXPECT_NEAR(ui.item("A3")->min.y, ui.item("A1")->min.y + 28, 0.01f);
  EXPECT_EQ(ui.item("A3")->min.x, ui.item("A1")->min.x);
  EXPECT_NEAR(ui.item("A5")->min.y, ui.item("A1")->min.y + 56, 0.01f);
  const auto help = ui.item("Помощь"), history = ui.item("История");
  // "История" ends 8 before "Помощь" begins.
  EXPECT_NEAR(history->max.x + 8, help->min.x, 0.01f);
  EXPECT_GT(help->max.x, ui.item("A2")->max.x - 20);
}

TEST(Layout, AWrapRowOfFramesMeasuredInThePreviousFrameSettlesInTheNext) {
  UiDriver ui;
  bool unsettled = false;
  ui.frame(in_window([&] {
    ImGui::BeginChild("chips", ImVec2(330, 200));
    kit::WrapRow row(ImVec2(8, 8));
    for (const char* name : {"+7 900 111-22-33", "+7 900 444-55-66", "@ivan", "+7 911 000-00-00"}) {
      const ImGuiID id = ImGui::GetID(name);
      // begin_item and end_item bracket each chip under its ID so the row can measure it and place
      // it on the next frame.
      row.begin_item(id);
      {
        kit::Frame chip({rgb_colour(0xFBFCFE), 1, rgb_colour(0xE3E8F0), 999, {12, 6, 7, 7}});
        widgets::small_bordered_button(name);
      }
      row.end_item(id);
    }
    row.end();
    ImGui::EndChild();
    // Read after the row has finished for this frame. It is true while a chip's size was only
    // learned in this frame, so another frame is asked for.
    unsettled = kit::animation_running();
  }));
  // The first frame had no sizes yet; the second uses them and reports nothing left to settle.
  EXPECT_TRUE(unsettled);  // the first frame measured the chips
  ui.frames(1);
  EXPECT_FALSE(unsettled);
  const auto a = ui.item("+7 900 111-22-33"), b = ui.item("+7 900 444-55-66"), c = ui.item("@ivan"),
             d = ui.item("+7 911 000-00-00");
  // With measured widths, two chips fit per row in 330, and the third wraps to start under the
  // first.
  EXPECT_EQ(a->min.y, b->min.y);  // two chips fit in 330 points
  EXPECT_GT(c->min.y, a->max.y);  // the third starts the next row
  EXPECT_EQ(c->min.x, a->min.x);
  EXPECT_EQ(d->min.y, c->min.y);
  EXPECT_NEAR(b->min.x - a->max.x, 6 + 8 + 12, 0.5f);  // chip margins and the row's spacing
}

TEST(Layout, CentredWrappedTextAndAnExactRegion) {
  UiDriver ui;
  ImRect region;
  float left = 0, avail = 0;
  ui.frame(in_window([&] {
    ImGui::BeginChild("column", ImVec2(300, 400));
    left = ImGui::GetCursorScreenPos().x;
    avail = ImGui::GetContentRegionAvail().x;
    // Wrapped to 200 and centred in the column's available width.
    kit::centred_wrapped_text("Автоответчик: автоматические ответы на входящие сообщения",
                              {13.5f, rgb_colour(0x8A94A6)}, 200);
    {
      // An empty style with an exact 220 by 32 size: end() returns exactly that region, whatever
      // the label inside measures.
      kit::Frame fixed({}, {.width = 220, .height = 32});
      kit::label("поле", {12, rgb_colour(0x5B6675)});
      region = fixed.end();
    }
    ImGui::EndChild();
  }));
  int lines = 0;
  for (const DrawnText& t : ui.texts()) {
    if (t.colour != rgb_colour(0x8A94A6)) continue;
    ++lines;
    EXPECT_LE(t.max.x - t.min.x, 200.5f) << t.text;
    // Each line's centre lies within 2 of the column's centre, left + avail / 2.
    EXPECT_NEAR((t.min.x + t.max.x) * 0.5f, left + avail * 0.5f, 2.0f) << t.text;
    // 13.5 points are drawn at 14, the nearest whole pixel.
    EXPECT_EQ(t.font_size, 14.0f);
  }
  EXPECT_GE(lines, 2);
  EXPECT_FLOAT_EQ(region.GetWidth(), 220);
  EXPECT_FLOAT_EQ(region.GetHeight(), 32);
}

TEST(FieldBorder, IdleBorderAndAFocusRingWhileEditing) {
  UiDriver ui;
  std::string text;
  ui.frame(in_window([&] {
    ImGui::SetNextItemWidth(300);
    // The toolkit's own frame border is switched off, so any outline found comes from
    // field_border.
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::InputText("##phone", &text);
    ImGui::PopStyleVar();
    // An idle stroke of 1 in one colour and a focus stroke of 1.5 in the other.
    kit::field_border({1.0f, rgb_colour(0xE3E8F0), 1.5f, rgb_colour(0x2A6FDB), 8});
  }));
  const auto outline = [&](ImU32 colour) {
    for (const DrawnRect& r : ui.rects())
      if (!r.filled && r.colour == colour && std::abs(r.max.x - r.min.x - 300) <= 2 * kEdge) return true;
    return false;
  };
  EXPECT_TRUE(outline(rgb_colour(0xE3E8F0)));
  EXPECT_FALSE(outline(rgb_colour(0x2A6FDB)));
  // Once the field is being edited, only the focus ring is drawn and the idle border is gone.
  ui.click("##phone");
  EXPECT_TRUE(outline(rgb_colour(0x2A6FDB)));
  EXPECT_FALSE(outline(rgb_colour(0xE3E8F0)));
}

TEST(Animation, MovesOverAFractionOfASecondAndAsksForFramesMeanwhile) {
  UiDriver ui;
  bool on = false;
  float value = -1;
  bool running = false;
  ui.frame(in_window([&] {
    // animate_bool keeps its value under the ID from frame to frame and moves it towards 1 while
    // on is true.
    value = kit::animate_bool(ImGui::GetID("hover"), on);
    running = kit::animation_running();
  }));
  // Starting off gives exactly 0 and asks for no further frames.
  EXPECT_EQ(value, 0.0f);
  EXPECT_FALSE(running);
  on = true;
  ui.frames(1);
  // One frame after on turns true, the value has moved, but by less than half, and frames are
  // still asked for.
  EXPECT_GT(value, 0.0f);
  EXPECT_LT(value, 0.5f);
  EXPECT_TRUE(running);
  // 0.2 seconds more of clock is enough for the value to reach exactly 1 and stop.
  ui.advance(0.2);
  ui.frames(1);
  EXPECT_EQ(value, 1.0f);
  EXPECT_FALSE(running);
}

}  // namespace
}  // namespace ostrel::test
