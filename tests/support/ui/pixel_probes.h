// Expected colours at named places of a screenshot.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "support/ui/png_pixels.h"

namespace ostrel::test {

struct PixelProbe {
  const char* place;
  int x, y;
  uint32_t colour;  // 0xRRGGBB
  int tolerance;
};

// One test failure per place whose colour is not within the tolerance, naming the place.
void expect_pixels(const Pixels& px, std::initializer_list<PixelProbe> probes);

}  // namespace ostrel::test
