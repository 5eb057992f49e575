/*
 * Builds one toolkit context with the program's font atlas once for the whole suite, then checks
 * it. Each face must have one font per baked size, and lookups between sizes must pick the nearest
 * baked one. Cyrillic, the texts' symbols and the emoji must all have glyphs, with emoji stored as
 * painted colour glyphs. Variation selectors must add no width. build_fonts runs before any font()
 * lookup, and forget_fonts runs before the context is destroyed. The last test uses no fixture,
 * only the embedded asset table.
 */
#include "ui/assets/fonts.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>

#include "core/utf8.h"
#include "ui/assets/embedded_assets.h"

namespace ostrel::gui::ui {
namespace {

// One toolkit context with the program's fonts, built once for all tests of this file.
class Fonts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ctx_ = ImGui::CreateContext();
    const auto start = std::chrono::steady_clock::now();
    const core::Status st = build_fonts(ImGui::GetIO().Fonts);
    // The duration is converted to milliseconds as a double, so 0.35 s becomes 350.0. Only
    // build_fonts is timed, and the first test reports the figure.
    build_ms_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(st.ok()) << st.error().display();
  }
  static void TearDownTestSuite() {
    // The fonts are forgotten while the context still exists; only after that is the context
    // destroyed.
    forget_fonts();
    ImGui::DestroyContext(ctx_);
  }
  // Collects the fonts in face order, one pointer for each baked size of each face.
  static std::vector<ImFont*> all_fonts() {
    std::vector<ImFont*> out;
    for (FontFace face : {FontFace::Proportional, FontFace::Strong, FontFace::Monospace})
      for (float size : baked_font_sizes(face)) out.push_back(font(face, size));
    return out;
  }
  // inline static lets every test of the suite share these without an out-of-class definition.
  static inline ImGuiContext* ctx_ = nullptr;
  static inline double build_ms_ = 0;
};

TEST_F(Fonts, EveryBakedSizeHasItsOwnFont) {
  for (FontFace face : {FontFace::Proportional, FontFace::Strong, FontFace::Monospace}) {
    for (float size : baked_font_sizes(face)) {
      ImFont* f = font(face, size);
      ASSERT_NE(f, nullptr);
      // A FontSize equal to the baked size shows that font() returned that exact font, not a
      // neighbour.
      EXPECT_FLOAT_EQ(f->FontSize, size);
    }
  }
  // The toolkit treats the atlas's first font as its default, so the default-size proportional
  // font must come first.
  EXPECT_EQ(ImGui::GetIO().Fonts->Fonts[0], font(FontFace::Proportional, kDefaultFontSize));
  RecordProperty("atlas_build_ms", std::to_string(build_ms_));
  const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  EXPECT_LE(atlas->TexWidth, 4096);
  EXPECT_LE(atlas->TexHeight, 4096);
}

// Sizes between baked ones round to the nearest, and ties go up: 12.4 gives 12, 12.5 gives 13.
// Sizes outside the range clamp: 100 gives 40, the largest proportional size, and 1 gives 10.
// Monospace tops out at 22.
TEST_F(Fonts, NearestBakedSizeIsChosen) {
  struct Case {
    FontFace face;
    float asked, got;
  };
  const Case cases[] = {
      {FontFace::Proportional, 12.0f, 12.0f}, {FontFace::Proportional, 12.4f, 12.0f},
      {FontFace::Proportional, 12.5f, 13.0f},  // a tie goes to the larger size
      {FontFace::Proportional, 13.8f, 14.0f}, {FontFace::Proportional, 100.0f, 40.0f},
      {FontFace::Proportional, 1.0f, 10.0f},  {FontFace::Strong, 10.5f, 11.0f},
      {FontFace::Strong, 16.0f, 16.0f},       {FontFace::Monospace, 12.5f, 13.0f},
      {FontFace::Monospace, 22.0f, 22.0f},    {FontFace::Monospace, 30.0f, 22.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(font(c.face, c.asked)->FontSize, c.got) << c.asked;
}

TEST_F(Fonts, CyrillicAndTheSymbolsOfTheTextsHaveGlyphs) {
  std::u32string wanted = U"«»×·—–•…→−≤≥⌈⌉▶▾✓✗⚠№°©";
  // U+0410 to U+044F are the 64 basic Cyrillic letters; Ё and ё lie outside that range and are
  // appended next.
  for (char32_t c = U'А'; c <= U'я'; ++c) wanted += c;
  wanted += U"ЁёABCxyz0129%:;!?@#";
  for (ImFont* f : all_fonts()) {
    // FindGlyphNoFallback returns null for a missing character instead of the replacement glyph,
    // so a gap fails the test.
    for (char32_t c : wanted)
      EXPECT_NE(f->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
          << f->GetDebugName() << " U+" << std::hex << static_cast<uint32_t>(c);
  }
}

TEST_F(Fonts, EmojiAreColourPicturesInsideText) {
  // Without this guard an empty list would let the loops pass with nothing checked.
  ASSERT_FALSE(emoji_glyph_code_points().empty());
  for (ImFont* f : all_fonts()) {
    for (char32_t cp : emoji_glyph_code_points()) {
      const ImFontGlyph* g = f->FindGlyphNoFallback(static_cast<ImWchar>(cp));
      ASSERT_NE(g, nullptr) << f->GetDebugName() << " U+" << std::hex << static_cast<uint32_t>(cp);
      // Colored marks glyphs that carry their own colours in the atlas instead of being tinted
      // with the text colour.
      EXPECT_TRUE(g->Colored);
      EXPECT_TRUE(g->Visible);
    }
  }
  // A painted picture: the rocket's glyph is not blank in the atlas.
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  unsigned char* px = nullptr;
  int w = 0, h = 0;
  // The atlas comes back as w × h pixels of 4 bytes each, R, G, B, A.
  atlas->GetTexDataAsRGBA32(&px, &w, &h);
  const ImFontGlyph* rocket = font(FontFace::Proportional, 40)->FindGlyphNoFallback(0x1F680);
  ASSERT_NE(rocket, nullptr);
  int opaque_colour = 0;
  // The glyph's UV bounds times the texture size give its pixel rectangle; U0 = 0.25 on a
  // 2048-wide atlas starts at x = 512.
  for (int y = static_cast<int>(rocket->V0 * h); y < static_cast<int>(rocket->V1 * h); ++y)
    for (int x = static_cast<int>(rocket->U0 * w); x < static_cast<int>(rocket->U1 * w); ++x) {
      const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 4;
      // Only nearly opaque pixels whose channels are not all equal count, so a white or grey mask
      // glyph would score zero.
      if (p[3] > 200 && !(p[0] == p[1] && p[1] == p[2])) ++opaque_colour;
    }
  EXPECT_GT(opaque_colour, 200);
}

TEST_F(Fonts, SelectorsHaveNoWidthAndTheFullWidthPlusLooksLikeAPlus) {
  ImFont* f = font(FontFace::Proportional, kDefaultFontSize);
  // U+FE0F after the heart must measure the same as the bare heart, meaning the selector adds no
  // width.
  const std::string heart = core::encode_utf8(U"\u2764\uFE0F");
  const std::string bare = core::encode_utf8(U"\u2764");
  EXPECT_FLOAT_EQ(f->CalcTextSizeA(f->FontSize, FLT_MAX, 0, heart.c_str()).x,
                  f->CalcTextSizeA(f->FontSize, FLT_MAX, 0, bare.c_str()).x);
  // The full-width plus must resolve to the very glyph of '+'.
  EXPECT_EQ(f->FindGlyph(0xFF0B), f->FindGlyph('+'));
  // A character no font has falls back to the replacement glyph, not to nothing.
  EXPECT_NE(f->FallbackGlyph, nullptr);
}

// Every emoji the editor offers must be found under kAssetUriPrefix + "emoji/<hex>.png", and so
// must the logo. Another scheme, an unknown code point and a bare file name must all be rejected.
TEST(EmbeddedAssets, LogoIconAndTheEmojiPicturesOfTheEditor) {
  const char* editor_emoji[] = {"1f44b", "1f44d", "1f64f", "1f44f", "1f91d", "1f60a", "1f609", "1f60d",
                                "1f973", "1f60e", "2705",  "2714",  "2757",  "26a1",  "1f525", "1f389",
                                "2728",  "2b50",  "2764",  "1f499", "1f4ac", "1f4de", "1f4c5", "23f0",
                                "1f4b0", "1f381", "1f680", "1f4e3", "1f6d2", "1f4a1", "2699"};
  for (const char* cp : editor_emoji) {
    const std::string uri = std::string(kAssetUriPrefix) + "emoji/" + cp + ".png";
    EXPECT_TRUE(find_asset_by_uri(uri).has_value()) << uri;
  }
  EXPECT_TRUE(find_asset_by_uri("bytes://../../assets/qx-icon.png").has_value());
  const auto icon = find_embedded_asset("qx-icon-128.rgba");
  ASSERT_TRUE(icon.has_value());
  // 65536 bytes is 128 × 128 pixels × 4 bytes.
  EXPECT_EQ(icon->size(), 65536u);
  EXPECT_FALSE(find_asset_by_uri("file://../../assets/qx-icon.png").has_value());
  EXPECT_FALSE(find_asset_by_uri("bytes://../../assets/emoji/0000.png").has_value());
  EXPECT_FALSE(find_asset_by_uri("qx-icon.png").has_value());
}

}  // namespace
}  // namespace ostrel::gui::ui
