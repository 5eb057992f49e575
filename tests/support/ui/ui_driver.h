// Drives the real screens without a window: a toolkit context with the real fonts and no
// renderer, frames stepped by the test, input through the toolkit's own event queue, items
// found by label through the item probe, and what was drawn read back from the draw lists.
//
//   UiDriver ui;                                   // 1060×820, the theme applied
//   ui.frame([&] { ImGui::Button("Старт"); });     // draws once and keeps the body
//   ui.click("Старт");                             // the body runs again for each step
//   ui.type("Привет 🎉"); ui.press_enter();
//   EXPECT_TRUE(ui.has("Очистить"));
//   EXPECT_TRUE(ui.text("Готово"));                // a drawn text containing "Готово"
//
// With the application state: ui.frame(app, fakes.ui) draws draw_frame through app.update.
// One driver at a time (the fonts and image loaders are the program's globals).
#pragma once

#include <imgui.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/assets/images.h"
#include "ui/kit/item_probe.h"

struct ImFont;

namespace ostrel::gui::app {
class OstrelApp;
class UiContext;
}  // namespace ostrel::gui::app

namespace ostrel::test {

// A run of glyphs drawn in one font and colour on one line; blanks between the glyphs are
// put back from their spacing.
struct DrawnText {
  std::string text;
  ImVec2 min, max;      // the pen position of the first glyph and the line's far corner
  ImU32 colour = 0;     // as the toolkit packs it (IM_COL32)
  float font_size = 0;  // pixels, as drawn
  const ImFont* font = nullptr;
  std::string layer;  // the draw list's owner window
};

// A shape filled with one colour (the texture's white pixel): an exact axis-aligned quad or a
// polygon such as a rounded rectangle, with the bounds of its opaque vertices.
struct DrawnRect {
  ImVec2 min, max;
  ImU32 colour = 0;
  bool filled = false;  // the shape covers its centre, to 1/64 px (a frame's outline is not filled)
  bool exact = false;   // drawn as one quad (no rounding)
  std::string layer;
};

// A picture drawn with a texture other than the font atlas.
struct DrawnImage {
  ImTextureID texture = nullptr;
  ImVec2 min, max;
  ImVec2 uv_min, uv_max;
  ImU32 tint = 0;
  std::string layer;
};

// Hands out distinct fake texture ids and remembers the uploads.
class FakeTextures final : public gui::ui::TextureUploader {
 public:
  struct Upload {
    ImTextureID id;
    int width, height;
  };
  std::optional<ImTextureID> upload_rgba(const unsigned char* pixels, int width, int height) override;
  void release(ImTextureID texture) override;
  std::vector<Upload> uploads;
  std::vector<ImTextureID> released;

 private:
  intptr_t next_ = 100;
};

// Colour from 0xRRGGBB and an alpha, packed as the toolkit does.
constexpr ImU32 rgb_colour(uint32_t hex, uint8_t alpha = 255) {
  return IM_COL32((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF, alpha);
}

class UiDriver {
 public:
  struct GlyphIndex;  // the atlas's glyphs by their place in the texture

  explicit UiDriver(ImVec2 display_size = ImVec2(1060, 820));
  ~UiDriver();
  UiDriver(const UiDriver&) = delete;
  UiDriver& operator=(const UiDriver&) = delete;

  ImGuiContext* context() const { return context_; }
  ImGuiIO& io() const;
  void set_display_size(ImVec2 size);
  // The font atlas's texture id (the other texture ids come from textures()).
  static ImTextureID font_texture();
  FakeTextures& textures() { return textures_; }
  // Simulated seconds since the start (each frame adds io.DeltaTime, 1/60 s).
  double time() const { return time_; }

  // --- Frames: each runs NewFrame, the body, Render, then reads the draw lists ---
  // Draws the body once and keeps it for the frames that input needs.
  void frame(std::function<void()> body);
  // One frame of the application (the theme, then draw_frame, through app.update).
  void frame(gui::app::OstrelApp& app, const gui::app::UiContext& ui);
  // The kept body again, n times.
  void frames(int n = 1);
  // One frame after the given simulated time has passed (animations, double-click windows).
  void advance(double seconds);

  // --- Input, each followed by the frames it takes ---
  // Moves to the centre of the item (by visible label, full label or "window/label") and
  // clicks: press in one frame, release in the next. False (and a test failure naming the
  // items there are) when no such item was drawn in the last frame.
  bool click(std::string_view label, ImGuiMouseButton button = ImGuiMouseButton_Left);
  bool click(ImGuiID id, ImGuiMouseButton button = ImGuiMouseButton_Left);
  bool double_click(std::string_view label);
  void click_at(ImVec2 pos, ImGuiMouseButton button = ImGuiMouseButton_Left);
  void double_click_at(ImVec2 pos);
  bool hover(std::string_view label);
  void hover_at(ImVec2 pos);
  void wheel(float lines, std::optional<ImVec2> at = std::nullopt);
  // Text as typed characters (UTF-8; emoji are one character each).
  void type(std::string_view utf8);
  // The same, one character per step, as a person types.
  void type_keys(std::string_view utf8);
  // A key with modifiers (ImGuiMod_Ctrl, ImGuiMod_Shift, ...): down in one frame, up in the next.
  void key(ImGuiKey key, ImGuiKeyChord mods = ImGuiMod_None);
  void press_enter() { key(ImGuiKey_Enter); }
  void escape() { key(ImGuiKey_Escape); }
  void set_clipboard(std::string_view text);
  std::string clipboard() const;
  // Puts the text on the clipboard and presses Ctrl+V.
  void paste(std::string_view text);

  // --- What the last frame held ---
  const std::vector<gui::ui::ProbedItem>& items() const { return probe_->items(); }
  std::optional<gui::ui::ProbedItem> item(std::string_view label) const;
  std::optional<gui::ui::ProbedItem> item(ImGuiID id) const;
  bool has(std::string_view label) const { return probe_->find(label) != nullptr; }
  const gui::ui::ItemProbe& probe() const { return *probe_; }

  const std::vector<DrawnText>& texts() const { return texts_; }
  // The first drawn text containing the piece; nothing when none does.
  std::optional<DrawnText> text(std::string_view piece) const;
  // Every drawn text of the frame, top to bottom as drawn, one per line.
  std::string all_text() const;
  const std::vector<DrawnRect>& rects() const { return rects_; }
  // The filled shapes of that colour (alpha included), in drawing order.
  std::vector<DrawnRect> rects_of(ImU32 colour) const;
  const std::vector<DrawnImage>& images() const { return images_; }

 private:
  void run_frame();
  void read_draw_data();
  bool need_body();
  void move_to(ImVec2 pos);
  void press_and_release(ImGuiMouseButton button);
  const gui::ui::ProbedItem* find_or_fail(std::string_view label) const;
  // Runs the action at the centre of the labelled item of the last frame.
  bool at_item(std::string_view label, const std::function<void(ImVec2)>& act);

  ImGuiContext* context_ = nullptr;
  std::unique_ptr<gui::ui::ItemProbe> probe_;
  FakeTextures textures_;
  std::function<void()> body_;
  double time_ = 0;
  double last_press_ = -10;
  std::vector<DrawnText> texts_;
  std::vector<DrawnRect> rects_;
  std::vector<DrawnImage> images_;
  std::shared_ptr<const GlyphIndex> glyphs_;
  std::string clipboard_;
};

}  // namespace ostrel::test
