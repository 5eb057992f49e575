// Draws the application logo: a blue rounded square with a soft warm light in its lower
// left corner and a white paper plane.
//
//   draw_logo LOGO.png PNG_SIZE ICON.rgba ICON_SIZE
//
// LOGO.png is an RGBA PNG; ICON.rgba holds ICON_SIZE * ICON_SIZE * 4 raw bytes (R, G, B, A),
// the window icon.
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

struct Rgba {
  double r, g, b, a;
};

struct Point {
  double x, y;
};

Rgba hex(unsigned v, double a = 1.0) {
  return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, a};
}

Rgba over(Rgba top, Rgba under) {
  const double a = top.a + under.a * (1 - top.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto mix = [&](double t, double u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

bool in_rounded_square(Point p, double margin, double radius) {
  const double lo = margin, hi = 1.0 - margin;
  if (p.x < lo || p.x > hi || p.y < lo || p.y > hi) return false;
  const double cx = std::clamp(p.x, lo + radius, hi - radius);
  const double cy = std::clamp(p.y, lo + radius, hi - radius);
  return (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy) <= radius * radius;
}

template <size_t N>
bool in_polygon(Point p, const std::array<Point, N>& poly) {
  bool inside = false;
  for (size_t i = 0, j = N - 1; i < N; j = i++) {
    const Point a = poly[i], b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// Colour of the logo at one point of the unit square (y grows downwards).
Rgba sample(Point p) {
  if (!in_rounded_square(p, 0.02, 0.22)) return {0, 0, 0, 0};
  // Diagonal gradient between the two blues of the start buttons.
  const double t = std::clamp((p.x + (1.0 - p.y)) / 2.0, 0.0, 1.0);
  const Rgba lo = hex(0x2555D6), hi = hex(0x366EEC);
  Rgba c{lo.r + (hi.r - lo.r) * t, lo.g + (hi.g - lo.g) * t, lo.b + (hi.b - lo.b) * t, 1.0};
  // A soft warm light rising from the lower left corner.
  const double d = std::hypot(p.x - 0.05, p.y - 1.0);
  const double glow = std::exp(-(d * d) / (2 * 0.22 * 0.22));
  c = over(hex(0xFF9A3C, 0.85 * glow), c);
  // Paper plane: upper wing white, lower wing pale blue.
  static const std::array<Point, 3> upper = {{{0.19, 0.47}, {0.81, 0.21}, {0.43, 0.58}}};
  static const std::array<Point, 3> lower = {{{0.43, 0.58}, {0.81, 0.21}, {0.55, 0.81}}};
  static const std::array<Point, 3> fold = {{{0.43, 0.58}, {0.55, 0.81}, {0.45, 0.76}}};
  if (in_polygon(p, upper)) return hex(0xFFFFFF);
  if (in_polygon(p, lower)) return hex(0xDCE8FF);
  if (in_polygon(p, fold)) return hex(0xB9CDF5);
  return c;
}

// Renders the logo at size x size with 4 x 4 samples per pixel (straight alpha).
std::vector<unsigned char> render(int size) {
  constexpr int kSub = 4;
  std::vector<unsigned char> out(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double acc[4] = {0, 0, 0, 0};
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          const Point p{(x + (sx + 0.5) / kSub) / size, (y + (sy + 0.5) / kSub) / size};
          const Rgba c = sample(p);
          acc[0] += c.r * c.a;
          acc[1] += c.g * c.a;
          acc[2] += c.b * c.a;
          acc[3] += c.a;
        }
      }
      unsigned char* px = &out[(static_cast<size_t>(y) * size + x) * 4];
      const double a = acc[3] / (kSub * kSub);
      for (int i = 0; i < 3; ++i) {
        const double v = acc[3] > 0 ? acc[i] / acc[3] : 0.0;
        px[i] = static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
      }
      px[3] = static_cast<unsigned char>(std::lround(std::clamp(a, 0.0, 1.0) * 255));
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: draw_logo LOGO.png PNG_SIZE ICON.rgba ICON_SIZE\n");
    return 2;
  }
  const int png_size = std::atoi(argv[2]);
  const int icon_size = std::atoi(argv[4]);
  if (png_size <= 0 || icon_size <= 0) return 2;

  const std::vector<unsigned char> logo = render(png_size);
  if (!stbi_write_png(argv[1], png_size, png_size, 4, logo.data(), png_size * 4)) {
    std::fprintf(stderr, "draw_logo: cannot write %s\n", argv[1]);
    return 1;
  }
  const std::vector<unsigned char> icon = render(icon_size);
  std::ofstream raw(argv[3], std::ios::binary | std::ios::trunc);
  raw.write(reinterpret_cast<const char*>(icon.data()), static_cast<std::streamsize>(icon.size()));
  if (!raw) {
    std::fprintf(stderr, "draw_logo: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
