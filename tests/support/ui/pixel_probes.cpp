/*
 * Checks a screenshot against probes, adding one non-fatal test failure per place whose colour
 * lies beyond its tolerance.
 */
#include "support/ui/pixel_probes.h"

#include <gtest/gtest.h>

namespace ostrel::test {

void expect_pixels(const Pixels& px, std::initializer_list<PixelProbe> probes) {
  for (const PixelProbe& p : probes)
    EXPECT_TRUE(near(px.at(p.x, p.y), rgb_hex(p.colour), p.tolerance))
        << p.place << " at " << p.x << "," << p.y << " is " << hex_text(px.at(p.x, p.y)) << ", not "
        << hex_text(rgb_hex(p.colour));
}

}  // namespace ostrel::test
