// Renders emoji pictures from a colour bitmap font (Noto Color Emoji) into square PNG files.
//
//   render_emoji FONT.ttf OUT_DIR SIZE LIST.txt
//
// LIST.txt holds one code point a line in hexadecimal ('#' starts a comment); each picture
// is written as OUT_DIR/<hex>.png, SIZE x SIZE pixels, RGBA with straight alpha.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One decoded glyph stored row by row, four floats per pixel; width and height stay 0 until
// load_glyph fills them.
struct Picture {
  int width = 0, height = 0;
  std::vector<float> rgba;  // premultiplied, 0..1
};

bool load_glyph(FT_Face face, uint32_t code_point, Picture& out) {
  // FreeType uses index 0 for a code point the font lacks; it is reported here and the caller
  // counts a failure.
  const FT_UInt index = FT_Get_Char_Index(face, code_point);
  if (index == 0) {
    std::fprintf(stderr, "render_emoji: U+%04X is not in the font\n", code_point);
    return false;
  }
  // FT_LOAD_COLOR asks FreeType to keep the font's colour bitmap instead of producing a grey one.
  if (FT_Load_Glyph(face, index, FT_LOAD_COLOR) != 0) {
    std::fprintf(stderr, "render_emoji: cannot load U+%04X\n", code_point);
    return false;
  }
  const FT_Bitmap& bm = face->glyph->bitmap;
  // Glyphs that load without a BGRA bitmap are refused, because the copy below reads four bytes
  // per pixel in that order.
  if (bm.pixel_mode != FT_PIXEL_MODE_BGRA) {
    std::fprintf(stderr, "render_emoji: U+%04X has no colour bitmap\n", code_point);
    return false;
  }
  out.width = static_cast<int>(bm.width);
  out.height = static_cast<int>(bm.rows);
  out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0.0f);
  for (int y = 0; y < out.height; ++y) {
    // Rows advance by pitch rather than width * 4, since FreeType's bitmap rows may be padded.
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    for (int x = 0; x < out.width; ++x) {
      const unsigned char* px = row + x * 4;  // B, G, R, A premultiplied
      float* dst = &out.rgba[(static_cast<size_t>(y) * out.width + x) * 4];
      // Bytes are reordered from B, G, R, A to R, G, B, A and scaled to 0..1; they stay
      // premultiplied, as FreeType stores them.
      dst[0] = px[2] / 255.0f;
      dst[1] = px[1] / 255.0f;
      dst[2] = px[0] / 255.0f;
      dst[3] = px[3] / 255.0f;
    }
  }
  return true;
}

// Fits the picture into size x size (keeping its proportions, centred) by area averaging.
std::vector<unsigned char> fit_square(const Picture& src, int size) {
  // The longer side is scaled to size: a 136 x 128 glyph at size 64 gets scale about 0.47, which
  // gives 64 x 60.2 with off_y about 0.9; the strips above and below stay transparent.
  const double scale = static_cast<double>(size) / std::max(src.width, src.height);
  const double out_w = src.width * scale, out_h = src.height * scale;
  const double off_x = (size - out_w) / 2.0, off_y = (size - out_h) / 2.0;
  std::vector<unsigned char> out(static_cast<size_t>(size) * size * 4, 0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Source area covered by this output pixel.
      const double sx0 = (x - off_x) / scale, sx1 = (x + 1 - off_x) / scale;
      const double sy0 = (y - off_y) / scale, sy1 = (y + 1 - off_y) / scale;
      double acc[4] = {0, 0, 0, 0};
      // The full footprint is (1 / scale)^2 source pixels, for example about 4.5 at scale 0.47.
      const double area = (sx1 - sx0) * (sy1 - sy0);
      for (int sy = std::max(0, static_cast<int>(std::floor(sy0)));
           sy < std::min(src.height, static_cast<int>(std::ceil(sy1))); ++sy) {
        // Each source pixel is weighted by how much of it lies inside the footprint; rows and
        // columns outside the picture are skipped by the loop bounds, so they add nothing.
        const double cover_y = std::min<double>(sy + 1, sy1) - std::max<double>(sy, sy0);
        if (cover_y <= 0) continue;
        for (int sx = std::max(0, static_cast<int>(std::floor(sx0)));
             sx < std::min(src.width, static_cast<int>(std::ceil(sx1))); ++sx) {
          const double cover_x = std::min<double>(sx + 1, sx1) - std::max<double>(sx, sx0);
          if (cover_x <= 0) continue;
          const float* p = &src.rgba[(static_cast<size_t>(sy) * src.width + sx) * 4];
          for (int c = 0; c < 4; ++c) acc[c] += p[c] * cover_x * cover_y;
        }
      }
      // Dividing by the whole footprint, rather than the covered part, lets output pixels that
      // straddle the letterbox edge come out partly transparent.
      for (double& v : acc) v /= area;
      unsigned char* dst = &out[(static_cast<size_t>(y) * size + x) * 4];
      const double a = acc[3];
      for (int c = 0; c < 3; ++c) {
        // Averaging is done on premultiplied values; dividing by alpha turns the result back into
        // straight colour, and pixels with next to no alpha become black.
        const double straight = a > 1e-6 ? acc[c] / a : 0.0;
        dst[c] = static_cast<unsigned char>(std::lround(std::clamp(straight, 0.0, 1.0) * 255.0));
      }
      dst[3] = static_cast<unsigned char>(std::lround(std::clamp(a, 0.0, 1.0) * 255.0));
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: render_emoji FONT OUT_DIR SIZE LIST\n");
    return 2;
  }
  const std::filesystem::path out_dir = argv[2];
  const int size = std::atoi(argv[3]);
  if (size <= 0) return 2;

  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, argv[1], 0, &face) != 0) {
    std::fprintf(stderr, "render_emoji: cannot open %s\n", argv[1]);
    return 1;
  }
  // A colour bitmap font has fixed strikes only: pick the first one.
  if (face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) != 0) {
    std::fprintf(stderr, "render_emoji: %s has no bitmap strike\n", argv[1]);
    return 1;
  }

  std::filesystem::create_directories(out_dir);
  std::ifstream list(argv[4]);
  std::string line;
  int failures = 0;
  while (std::getline(list, line)) {
    // The comment is cut off first and then all whitespace is removed, so "1F600  # smile" becomes
    // "1F600".
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    line.erase(std::remove_if(line.begin(), line.end(), [](unsigned char c) { return std::isspace(c); }), line.end());
    if (line.empty()) continue;
    // The cleaned text is parsed as base 16, so a "0x" prefix is accepted as well.
    const uint32_t cp = static_cast<uint32_t>(std::stoul(line, nullptr, 16));
    Picture pic;
    // A failed code point is counted and the loop moves on, so one bad line does not stop the rest
    // of the list.
    if (!load_glyph(face, cp, pic)) {
      ++failures;
      continue;
    }
    const std::vector<unsigned char> pixels = fit_square(pic, size);
    // The file takes its name from the cleaned line as written, letter case included, so "1f600"
    // and "1F600" produce different files.
    const std::filesystem::path file = out_dir / (line + ".png");
    if (!stbi_write_png(file.c_str(), size, size, 4, pixels.data(), size * 4)) {
      std::fprintf(stderr, "render_emoji: cannot write %s\n", file.c_str());
      ++failures;
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  // The exit status is 0 only when every listed code point was written; any failure makes it 1.
  return failures == 0 ? 0 : 1;
}
