/*
 * Loads a PNG into a flat RGB buffer through stb_image and answers colour questions about it: the
 * colour at a point, how many pixels pass a test, and how many pixels of a rectangle lie near a
 * colour. Loading asks stb for three channels, so every pixel is three bytes whatever the file
 * held.
 */
#include "support/ui/png_pixels.h"

#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ostrel::test {

bool near(const unsigned char* p, int r, int g, int b, int tol) {
  return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
}

bool near(Rgb a, Rgb b, int tol) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

Rgb Pixels::at(int x, int y) const {
  // Coordinates off the picture give the default Rgb, black, instead of reading past the buffer.
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  // Row-major offset: pixel (2, 1) of a 10-wide picture starts at byte (1 * 10 + 2) * 3 = 36.
  const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return {p[0], p[1], p[2]};
}

int Pixels::count(bool (*pred)(const unsigned char*)) const {
  int n = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) n += pred(&rgb[i]) ? 1 : 0;
  return n;
}

int Pixels::count_near(Rgb colour, int tol, int x0, int y0, int x1, int y1) const {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(width, x1); ++x) n += near(at(x, y), colour, tol) ? 1 : 0;
  return n;
}

std::optional<Pixels> load_png(const std::filesystem::path& path) {
  Pixels px;
  int n = 0;
#ifdef _WIN32
  // stbi_load takes a narrow (ANSI) path: read the file through the wide path instead.
  std::FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr) return std::nullopt;
  unsigned char* data = stbi_load_from_file(file, &px.width, &px.height, &n, 3);
  std::fclose(file);
#else
  unsigned char* data = stbi_load(path.c_str(), &px.width, &px.height, &n, 3);
#endif
  if (data == nullptr) return std::nullopt;
  // Three channels were requested, so the buffer holds width × height × 3 bytes; it is copied
  // before stb's memory is freed.
  px.rgb.assign(data, data + static_cast<size_t>(px.width) * px.height * 3);
  stbi_image_free(data);
  return px;
}

std::string hex_text(Rgb c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.r & 0xFF, c.g & 0xFF, c.b & 0xFF);
  return buf;
}

}  // namespace ostrel::test
