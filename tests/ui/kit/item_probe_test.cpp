// The item probe and the headless driver on a small form: items by label, clicks through the
// toolkit's event queue, typing and pasting, and what the draw lists show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <string>

#include "app/ostrel_app.h"
#include "core/utf8.h"
#include "support/app/app_fakes.h"
#include "support/files/temp_dir.h"
#include "support/ui/ui_driver.h"
#include "ui/assets/images.h"

namespace ostrel::test {
namespace {

// The colours that rects_of searches the draw lists for below.
constexpr ImU32 kCardFill = rgb_colour(0x2A6FDB);
constexpr ImU32 kOutline = rgb_colour(0xE3E8F0);

// Draws a full-screen undecorated window holding one of each item the probe reads, plus raw
// draw-list shapes and the logo. The counters record which presses actually reached the code.
struct Form {
  int sent = 0;
  int deleted = 0;
  bool repeat = false;
  std::string name;
  ImU32 text_colour = 0;
  ImTextureID logo = nullptr;

  void draw() {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("Форма", nullptr, ImGuiWindowFlags_NoDecoration);
    // Taken while the window is current, so the drawn label colours can be compared with it.
    text_colour = ImGui::GetColorU32(ImGuiCol_Text);
    if (ImGui::Button("Отправить")) ++sent;
    ImGui::Checkbox("Повторять##repeat", &repeat);
    ImGui::SetNextItemWidth(400);
    ImGui::InputText("##name", &name);
    // A disabled Button returns false even when clicked, so deleted stays 0.
    ImGui::BeginDisabled();
    if (ImGui::Button("Удалить")) ++deleted;
    ImGui::EndDisabled();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // The 10-pixel rounding makes this fill the one that the tests expect to be reported as not
    // exact.
    draw->AddRectFilled(ImVec2(500, 100), ImVec2(640, 160), kCardFill, 10.0f);
    draw->AddRectFilled(ImVec2(500, 200), ImVec2(540, 220), kCardFill);
    draw->AddRect(ImVec2(500, 300), ImVec2(640, 360), kOutline, 10.0f, 0, 1.5f);
    // The logo is drawn, and logo set, only when image() yields a picture.
    if (const auto picture = gui::ui::image("bytes://../../assets/qx-icon.png")) {
      logo = picture->id;
      draw->AddImage(picture->id, ImVec2(700, 100), ImVec2(748, 148));
    }
    ImGui::End();
  }
};

class ItemProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first frame is drawn here, so items exist before any step. The driver redraws this body
    // on later frames and clicks, as the per-frame list test shows.
    ui.frame([this] { form.draw(); });
  }
  UiDriver ui;
  Form form;
};

TEST_F(ItemProbeTest, FindsItemsByVisibleOrFullLabelWithTheirStates) {
  const auto send = ui.item("Отправить");
  ASSERT_TRUE(send);
  EXPECT_EQ(send->window, "Форма");
  EXPECT_FALSE(send->disabled);
  EXPECT_GT(send->max.x - send->min.x, 20);
  EXPECT_GT(send->max.y - send->min.y, 10);

  const auto repeat = ui.item("Повторять");
  ASSERT_TRUE(repeat);
  EXPECT_EQ(repeat->label, "Повторять##repeat");
  // A lookup by visible label and one by full "##" label reach the same id.
  EXPECT_EQ(ui.item("Повторять##repeat")->id, repeat->id);
  EXPECT_TRUE(repeat->checkable());
  EXPECT_FALSE(repeat->checked());
  EXPECT_GT(repeat->min.y, send->min.y);

  EXPECT_TRUE(ui.item("##name")->inputable());
  // A window-qualified path such as "Форма/Удалить" also finds an item.
  EXPECT_TRUE(ui.item("Форма/Удалить")->disabled);
  EXPECT_TRUE(ui.has("Форма"));  // the window itself
  EXPECT_FALSE(ui.has("Сохранить"));
  EXPECT_EQ(ui.item(send->id)->label, "Отправить");
}

TEST_F(ItemProbeTest, ClicksPressButtonsAndToggleCheckboxes) {
  ASSERT_TRUE(ui.click("Отправить"));
  EXPECT_EQ(form.sent, 1);
  ASSERT_TRUE(ui.click("Отправить"));
  EXPECT_EQ(form.sent, 2);  // a second click is not taken for a double click

  ASSERT_TRUE(ui.click("Повторять"));
  EXPECT_TRUE(form.repeat);
  EXPECT_TRUE(ui.item("Повторять")->checked());
  ASSERT_TRUE(ui.click("Повторять"));
  EXPECT_FALSE(form.repeat);
}

TEST_F(ItemProbeTest, AClickOnADisabledButtonDoesNothing) {
  // click still reports the button found; only the press is refused.
  ASSERT_TRUE(ui.click("Удалить"));
  EXPECT_EQ(form.deleted, 0);
  EXPECT_EQ(form.sent, 0);
}

TEST_F(ItemProbeTest, TypedAndPastedTextArrivesIntact) {
  struct Case {
    const char* name;
    std::string input;
    bool paste;
  };
  const Case cases[] = {
      {"Cyrillic", "Привет, мир", false},
      {"emoji", " 🎉🚀✔\uFE0F", false},
      {"pasted", " вставка 👍 ok", true},
  };
  ASSERT_TRUE(ui.click("##name"));
  std::string expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.paste)
      ui.paste(c.input);
    else
      ui.type(c.input);
    // expected accumulates each case in turn, so every check covers everything typed so far.
    expected += c.input;
    EXPECT_EQ(form.name, expected);
    EXPECT_TRUE(core::is_valid_utf8(form.name));
    EXPECT_EQ(form.name.find("\xEF\xBF\xBD"), std::string::npos);  // no U+FFFD
    // No embedded NUL may sneak into the std::string.
    EXPECT_EQ(form.name.find('\0'), std::string::npos);
  }
  // The field shows what was typed, emoji included.
  ASSERT_TRUE(ui.text("Привет, мир 🎉🚀✔")) << ui.all_text();
  // Ctrl+A selects the whole field, and Backspace then empties it.
  ui.key(ImGuiKey_A, ImGuiMod_Ctrl);
  ui.key(ImGuiKey_Backspace);
  EXPECT_EQ(form.name, "");
}

TEST_F(ItemProbeTest, TextsCarryTheirColourSizeAndPlace) {
  const auto label = ui.text("Отправить");
  ASSERT_TRUE(label) << ui.all_text();
  EXPECT_EQ(label->text, "Отправить");
  EXPECT_EQ(label->colour, form.text_colour);
  EXPECT_FLOAT_EQ(label->font_size, 13.0f);
  EXPECT_EQ(label->layer, "Форма");
  const auto button = ui.item("Отправить");
  EXPECT_GE(label->min.x, button->min.x);
  EXPECT_LE(label->max.x, button->max.x);

  // The visible part of a label only; the disabled button's text is drawn faded.
  ASSERT_TRUE(ui.text("Повторять"));
  EXPECT_EQ(ui.text("Повторять")->text, "Повторять");
  const auto disabled = ui.text("Удалить");
  ASSERT_TRUE(disabled);
  // Shifting by IM_COL32_A_SHIFT leaves only the alpha byte; faded text has the lower alpha.
  EXPECT_LT(disabled->colour >> IM_COL32_A_SHIFT, form.text_colour >> IM_COL32_A_SHIFT);
}

TEST_F(ItemProbeTest, RectsAndImagesComeFromTheDrawLists) {
  const auto fills = ui.rects_of(kCardFill);
  // Both card fills come back, in draw order. The rounded one's bounds are only checked to within
  // a pixel.
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_FALSE(fills[0].exact);  // rounded
  EXPECT_NEAR(fills[0].min.x, 500, 1);
  EXPECT_NEAR(fills[0].max.y, 160, 1);
  EXPECT_TRUE(fills[1].exact);
  EXPECT_EQ(fills[1].min.x, 500);
  EXPECT_EQ(fills[1].max.y, 220);

  // A 1.5-pixel outline is a shape of that colour, but not a filled one.
  const auto outline = std::find_if(ui.rects().begin(), ui.rects().end(),
                                    [](const DrawnRect& r) { return r.colour == kOutline && r.min.y > 290; });
  ASSERT_NE(outline, ui.rects().end());
  EXPECT_FALSE(outline->filled);
  // Any kOutline rect reported as filled must lie above y = 290, so the outline itself is not
  // among them.
  EXPECT_TRUE(ui.rects_of(kOutline).empty() || ui.rects_of(kOutline).front().min.y < 290);

  ASSERT_NE(form.logo, nullptr);
  ASSERT_EQ(ui.images().size(), 1u);
  EXPECT_EQ(ui.images()[0].texture, form.logo);
  // The image's texture is the logo's, not the font atlas texture that text is drawn with.
  EXPECT_NE(ui.images()[0].texture, UiDriver::font_texture());
  EXPECT_EQ(ui.images()[0].min.x, 700);
  EXPECT_EQ(ui.images()[0].max.y, 148);
}

// A filled shape drawn as a fan: its centre on the diagonal two triangles share, or a rounding
// off it on either side, as the corners of a rounded card come out on one CPU or another. The
// corners are written by hand (these values put the centre outside both triangles in float
// arithmetic), so the case is the same on every machine.
TEST(UiDriverShapes, AFanIsFilledWhereverRoundingPutsItsCentreOnTheSharedDiagonal) {
  constexpr ImU32 kFill = rgb_colour(0xFFFFFF);
  constexpr ImVec2 kTopLeft(235.999619f, 237.824554f), kBottomRight(586.860901f, 595.433228f);
  const struct {
    const char* name;
    int right_ulps, top_ulps;
  } cases[] = {{"on the diagonal", 0, 0},   {"one rounding right", 1, 0}, {"one rounding left", -1, 0},
               {"two roundings up", 0, -2}, {"one rounding down", 0, 1},  {"three roundings each way", 3, -3}};
  // Moves a float by whole representable steps; ulps = 1 gives the next float above the value.
  const auto nudged = [](float value, int ulps) {
    for (; ulps > 0; --ulps) value = std::nextafter(value, FLT_MAX);
    for (; ulps < 0; ++ulps) value = std::nextafter(value, -FLT_MAX);
    return value;
  };
  UiDriver ui;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // top_ulps shifts the top edge and right_ulps the right edge, so each case moves the shared
    // diagonal's ends.
    const ImVec2 a(kTopLeft.x, nudged(kTopLeft.y, c.top_ulps)),
        cc(nudged(kBottomRight.x, c.right_ulps), kBottomRight.y);
    // A quadrilateral with a and cc as its bounds' corners, as a fan from a: (a, b, cc), (a, cc, d).
    const ImVec2 corners[] = {a, ImVec2(cc.x, a.y + 6), cc, ImVec2(a.x, cc.y - 6)};
    ui.frame([&] {
      ImDrawList* draw = ImGui::GetForegroundDrawList();
      const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
      // _VtxCurrentIdx is the index the next vertex will get, so the indices written below are
      // offsets from it.
      const auto first = static_cast<ImDrawIdx>(draw->_VtxCurrentIdx);
      // Room for 6 indices and 4 vertices must be reserved before PrimWriteVtx and PrimWriteIdx
      // write into it.
      draw->PrimReserve(6, 4);
      for (const ImVec2& p : corners) draw->PrimWriteVtx(p, white, kFill);
      // Two triangles, (0, 1, 2) and (0, 2, 3), sharing the diagonal from corner 0 to corner 2.
      for (const int i : {0, 1, 2, 0, 2, 3}) draw->PrimWriteIdx(static_cast<ImDrawIdx>(first + i));
      // The same shape's outline beside it.
      ImVec2 outline[4];
      // 400 pixels to the right; the fill starts near x = 236 and the outline near x = 636, which
      // the x > 600 test below tells apart.
      for (int i = 0; i < 4; ++i) outline[i] = ImVec2(corners[i].x + 400, corners[i].y);
      draw->AddPolyline(outline, 4, kFill, ImDrawFlags_Closed, 1.5f);
    });
    const auto fills = ui.rects_of(kFill);
    ASSERT_EQ(fills.size(), 1u) << "the fan is read as filled, its outline is not";
    EXPECT_EQ(fills[0].min.x, a.x);
    EXPECT_EQ(fills[0].max.y, cc.y);
    const auto outline = std::find_if(ui.rects().begin(), ui.rects().end(),
                                      [](const DrawnRect& r) { return r.colour == kFill && r.min.x > 600; });
    ASSERT_NE(outline, ui.rects().end()) << "the outline is a shape";
    EXPECT_FALSE(outline->filled);
  }
}

TEST(ItemProbeOff, AContextWithoutAProbeCallsNoHook) {
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(400, 300);
  io.DeltaTime = 1.0f / 60.0f;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // NewFrame needs a built font atlas; asking for its pixels builds the default one.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  EXPECT_FALSE(context->TestEngineHookItems);
  const uint64_t before = gui::ui::ItemProbe::hook_calls();
  bool on = false;
  for (int i = 0; i < 3; ++i) {
    ImGui::NewFrame();
    ImGui::Begin("окно");
    ImGui::Button("Кнопка");
    ImGui::Checkbox("Флажок", &on);
    ImGui::End();
    ImGui::Render();
  }
  // Three frames of a button and a checkbox left the probe's hook counter unchanged.
  EXPECT_EQ(gui::ui::ItemProbe::hook_calls(), before);
  ImGui::DestroyContext(context);
}

TEST(ItemProbeOn, ThePerFrameListKeepsTheLastCompletedFrame) {
  UiDriver ui;
  bool second = false;
  ui.frame([&] {
    ImGui::Begin("окно");
    ImGui::Button("Первая");
    if (second) ImGui::Button("Вторая");
    ImGui::End();
  });
  EXPECT_TRUE(ui.has("Первая"));
  EXPECT_FALSE(ui.has("Вторая"));
  second = true;
  // frames re-runs the registered body, so the changed flag shows up in the next completed frame's
  // list.
  ui.frames(1);
  EXPECT_TRUE(ui.has("Вторая"));
  second = false;
  ui.frames(1);
  EXPECT_FALSE(ui.has("Вторая"));
}

TEST(UiDriverApp, DrawsTheApplicationsFrameThroughItsUpdate) {
  TempDir dir;
  write_config(dir / "data", quiet_config());
  AppFakes fakes(dir / "data");
  auto app = fakes.create();
  UiDriver ui;
  ui.frame(*app, fakes.ui);
  ui.frames(1);
  const auto title = ui.text("Velisto");
  ASSERT_TRUE(title) << ui.all_text();
  // The sidebar's product name is checked for its colour and its font size.
  EXPECT_EQ(title->colour, rgb_colour(0x16233A));
  EXPECT_FLOAT_EQ(title->font_size, 15.0f);  // the sidebar's product name
  EXPECT_TRUE(ui.has("Старт рассылки")) << "the messengers status bar";
  EXPECT_FALSE(ui.rects_of(rgb_colour(0xEAF1FC)).empty());  // the selected sidebar row
  // The logo among the pictures, at 34 × 34.
  EXPECT_TRUE(std::any_of(ui.images().begin(), ui.images().end(), [](const DrawnImage& image) {
    return image.max.x - image.min.x == 34 && image.max.y - image.min.y == 34;
  }));
}

}  // namespace
}  // namespace ostrel::test
