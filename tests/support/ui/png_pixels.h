// The pixels of a PNG file (a window's screenshot), for probing colours at places.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

constexpr Rgb rgb_hex(uint32_t hex) {
  return {static_cast<int>((hex >> 16) & 0xFF), static_cast<int>((hex >> 8) & 0xFF), static_cast<int>(hex & 0xFF)};
}

// Each channel within the tolerance.
bool near(const unsigned char* p, int r, int g, int b, int tol);
bool near(Rgb a, Rgb b, int tol);

struct Pixels {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;  // rows top to bottom, 3 bytes a pixel

  bool empty() const { return rgb.empty(); }
  // The colour at a place; black outside the picture.
  Rgb at(int x, int y) const;
  int count(bool (*pred)(const unsigned char*)) const;
  // How many pixels of the rectangle [x0, x1) × [y0, y1) are within the tolerance of the colour.
  int count_near(Rgb colour, int tol, int x0, int y0, int x1, int y1) const;
};

// The file's pixels; nothing when it does not load.
std::optional<Pixels> load_png(const std::filesystem::path& path);

// "#RRGGBB" of a colour, for messages.
std::string hex_text(Rgb c);

}  // namespace ostrel::test
