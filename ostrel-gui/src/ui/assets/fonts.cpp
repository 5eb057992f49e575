#include "ui/assets/fonts.h"

#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_internal.h>
#include <stb_image_resize.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ui/assets/embedded_assets.h"
#include "ui/assets/images.h"

namespace ostrel::gui::ui {
namespace {

// The toolkit rasterizes whole pixel sizes only; the screens' half sizes (12.5, 13.5…) take
// the nearest of these, the larger on a tie, so text stays crisp. Every face has every
// size the screens name.
constexpr float kProportionalSizes[] = {10, 11, 12, 13, 14, 15, 16, 18, 20, 22, 40};
constexpr float kStrongSizes[] = {10, 11, 12, 13, 14, 15, 16, 18, 20, 22, 40};
constexpr float kMonospaceSizes[] = {10, 11, 12, 13, 14, 15, 16, 18, 20, 22, 40};

constexpr const char* kFontAsset[] = {"fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf", "fonts/DejaVuSansMono.ttf"};

// Characters with no width of their own: variation selectors and joiners after an emoji.
constexpr char32_t kZeroWidth[] = {0x200B, 0x200C, 0x200D, 0xFE0E, 0xFE0F};

// Characters the fonts lack, drawn with a look-alike.
constexpr std::pair<char32_t, char32_t> kRemaps[] = {{0xFF0B, U'+'}};

struct BakedFonts {
  ImFontAtlas* atlas = nullptr;
  std::array<std::vector<std::pair<float, ImFont*>>, 3> by_face;
};

BakedFonts g_baked;

size_t face_index(FontFace face) { return static_cast<size_t>(face); }

const std::vector<char32_t>& emoji_code_points() {
  static const std::vector<char32_t> points = [] {
    std::vector<char32_t> out;
    for (const EmbeddedAsset& asset : embedded_asset_table()) {
      std::string_view name = asset.name;
      if (!name.starts_with("emoji/") || !name.ends_with(".png")) continue;
      name = name.substr(6, name.size() - 10);
      out.push_back(static_cast<char32_t>(std::stoul(std::string(name), nullptr, 16)));
    }
    std::sort(out.begin(), out.end());
    return out;
  }();
  return points;
}

// Latin, Cyrillic, punctuation and the symbols of the program's texts; the emoji are left
// out so that their pictures take their place.
const ImWchar* text_glyph_ranges() {
  static const ImVector<ImWchar> ranges = [] {
    ImFontGlyphRangesBuilder builder;
    static const ImWchar blocks[] = {
        0x0020, 0x00FF,  // Basic Latin, Latin-1
        0x0400, 0x04FF,  // Cyrillic
        0x2000, 0x200A,  // spaces
        0x2010, 0x2027,  // dashes, quotes, bullets, ellipsis
        0x2030, 0x203A,  // per mille, primes, angle quotes
        0x2190, 0x2195,  // arrows
        0x2308, 0x230B,  // ceilings and floors
        0x22EF, 0x22EF,  // midline ellipsis
        0x25B2, 0x25C7,  // triangles, diamonds
        0x2630, 0x2637,  // trigrams (the menu sign)
        0x2713, 0x2718,  // check marks and crosses
        0,
    };
    builder.AddRanges(blocks);
    for (ImWchar c : {0x20AC, 0x20BD, 0x2116, 0x2122, 0x2212, 0x221E, 0x2248, 0x2260, 0x2264, 0x2265, 0x23CE, 0x25A0,
                      0x25A1, 0x25CB, 0x25CF, 0x2605, 0x2606, 0x2610, 0x2611, 0x26A0, 0x2795, 0x2796, 0xFFFD})
      builder.AddChar(c);
    for (char32_t c : emoji_code_points()) builder.UsedChars[c >> 5] &= ~(ImU32(1) << (c & 31));
    ImVector<ImWchar> out;
    builder.BuildRanges(&out);
    return out;
  }();
  return ranges.Data;
}

std::span<const float> sizes_of(FontFace face) {
  switch (face) {
    case FontFace::Proportional:
      return kProportionalSizes;
    case FontFace::Strong:
      return kStrongSizes;
    case FontFace::Monospace:
      return kMonospaceSizes;
  }
  return {};
}

std::optional<DecodedImage> decode_emoji(char32_t cp) {
  char name[32];
  std::snprintf(name, sizeof name, "emoji/%x.png", static_cast<unsigned>(cp));
  return decode_embedded_image(std::string(kAssetUriPrefix) + name);
}

struct EmojiRect {
  int rect_id;
  char32_t cp;
  ImFont* font;
};

}  // namespace

std::span<const float> baked_font_sizes(FontFace face) { return sizes_of(face); }

std::span<const char32_t> emoji_glyph_code_points() { return emoji_code_points(); }

core::Status build_fonts(ImFontAtlas* atlas) {
  g_baked = {};
  atlas->Clear();
  atlas->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;

  BakedFonts baked;
  baked.atlas = atlas;
  std::vector<EmojiRect> emoji_rects;
  const auto add_face = [&](FontFace face) -> core::Status {
    const auto data = find_embedded_asset(kFontAsset[face_index(face)]);
    if (!data) return core::make_error(std::string("нет встроенного шрифта ") + kFontAsset[face_index(face)]);
    std::vector<float> sizes(sizes_of(face).begin(), sizes_of(face).end());
    // The default font first: the toolkit takes the atlas's first font as its default.
    if (face == FontFace::Proportional)
      std::stable_partition(sizes.begin(), sizes.end(), [](float s) { return s == kDefaultFontPixels; });
    for (float size : sizes) {
      ImFontConfig cfg;
      cfg.FontDataOwnedByAtlas = false;  // the bytes are the program's own, never freed
      cfg.OversampleH = cfg.OversampleV = 1;
      std::snprintf(cfg.Name, sizeof cfg.Name, "%s %.1f", kFontAsset[face_index(face)] + 6, size);
      ImFont* f = atlas->AddFontFromMemoryTTF(const_cast<unsigned char*>(data->data()), static_cast<int>(data->size()),
                                              size, &cfg, text_glyph_ranges());
      if (f == nullptr) return core::make_error(std::string("шрифт ") + cfg.Name);
      // Characters the face lacks (the monospace face has no trigrams) come from the
      // proportional face; glyphs the face has are kept.
      if (face != FontFace::Proportional) {
        ImFontConfig fill;
        fill.FontDataOwnedByAtlas = false;
        fill.MergeMode = true;
        fill.OversampleH = fill.OversampleV = 1;
        const auto sans = find_embedded_asset(kFontAsset[face_index(FontFace::Proportional)]);
        if (!sans) return core::make_error("нет встроенного шрифта DejaVuSans.ttf");
        atlas->AddFontFromMemoryTTF(const_cast<unsigned char*>(sans->data()), static_cast<int>(sans->size()), size,
                                    &fill, text_glyph_ranges());
      }
      baked.by_face[face_index(face)].emplace_back(size, f);
      // Emoji as square colour glyphs about the height of the text.
      const int side = static_cast<int>(size);
      const ImVec2 offset(1.0f, std::round(size * 0.05f));
      for (char32_t cp : kZeroWidth) atlas->AddCustomRectFontGlyph(f, static_cast<ImWchar>(cp), 1, 1, 0.0f);
      for (char32_t cp : emoji_code_points())
        emoji_rects.push_back({atlas->AddCustomRectFontGlyph(f, static_cast<ImWchar>(cp), side, side,
                                                             static_cast<float>(side + 2), offset),
                               cp, f});
    }
    auto& list = baked.by_face[face_index(face)];
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return {};
  };
  for (FontFace face : {FontFace::Proportional, FontFace::Strong, FontFace::Monospace}) {
    core::Status st = add_face(face);
    if (!st.ok()) return st;
  }

  if (!atlas->Build()) return core::make_error("не удалось построить атлас шрифтов");

  unsigned char* pixels = nullptr;
  int tex_w = 0, tex_h = 0;
  atlas->GetTexDataAsRGBA32(&pixels, &tex_w, &tex_h);
  if (pixels == nullptr) return core::make_error("не удалось построить атлас шрифтов");

  // Each emoji picture scaled once per glyph size, then copied into every font's rectangle.
  std::map<char32_t, std::optional<DecodedImage>> pictures;
  std::map<std::pair<char32_t, int>, std::vector<unsigned char>> scaled;
  for (const EmojiRect& er : emoji_rects) {
    const ImFontAtlasCustomRect* r = atlas->GetCustomRectByIndex(er.rect_id);
    if (!r->IsPacked()) continue;
    auto& pic = pictures.try_emplace(er.cp, std::nullopt).first->second;
    if (!pic) pic = decode_emoji(er.cp);
    if (!pic) continue;
    auto [it, fresh] = scaled.try_emplace({er.cp, r->Width});
    if (fresh) {
      it->second.assign(static_cast<size_t>(r->Width) * r->Height * 4, 0);
      stbir_resize_uint8_generic(pic->rgba.data(), pic->width, pic->height, 0, it->second.data(), r->Width, r->Height,
                                 0, 4, 3, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_SRGB, nullptr);
    }
    for (int y = 0; y < r->Height; ++y)
      std::copy_n(&it->second[static_cast<size_t>(y) * r->Width * 4], static_cast<size_t>(r->Width) * 4,
                  pixels + (static_cast<size_t>(r->Y + y) * tex_w + r->X) * 4);
    if (auto* glyph = const_cast<ImFontGlyph*>(er.font->FindGlyphNoFallback(static_cast<ImWchar>(er.cp))))
      glyph->Colored = 1;
  }

  for (ImFont* f : atlas->Fonts) {
    for (char32_t cp : kZeroWidth)
      if (auto* glyph = const_cast<ImFontGlyph*>(f->FindGlyphNoFallback(static_cast<ImWchar>(cp)))) glyph->Visible = 0;
    for (const auto& [dst, src] : kRemaps)
      if (f->FindGlyphNoFallback(static_cast<ImWchar>(dst)) == nullptr)
        f->AddRemapChar(static_cast<ImWchar>(dst), static_cast<ImWchar>(src));
  }

  g_baked = std::move(baked);
  return {};
}

void forget_fonts() { g_baked = {}; }

ImFont* font(FontFace face, float size) {
  const auto& list = g_baked.by_face[face_index(face)];
  if (list.empty()) return nullptr;
  ImFont* best = list.front().second;
  float best_diff = std::abs(list.front().first - size);
  for (const auto& [s, f] : list) {
    const float diff = std::abs(s - size);
    if (diff <= best_diff) {  // ascending sizes: a tie goes to the larger one
      best = f;
      best_diff = diff;
    }
  }
  return best;
}

}  // namespace ostrel::gui::ui
