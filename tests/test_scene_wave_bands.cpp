#include <gtest/gtest.h>

#include "display/tables.h"
#include "scenekit.h"
#include "scenes/scene_wave_bands.h"

// The pixel by its four lookups, with the quotient x*y/50 given: W[i & 0xFFF0] chained twice, low bytes summed.
static int bands_pixel(int x, int y, int q, int t) {
  auto W = [](int i) { return wave_table[i & 0xFFF0]; };
  const int A = W(q + t + 16384), B = W(t + x + y);
  return ((W(t + x + A) & 0xFF) + (W(t + x + B) & 0xFF)) & 0xFF;
}

TEST(SceneWaveBands, FirstPixelChainsThroughTheQuarterWave) {
  precompute_tables();
  EXPECT_EQ(wave_table[65520], 32717);
  draw_wave_bands_frame(0);
  // A = W[16384] = 65534, B = W[0] = 32768; P = low byte of W[65520] (205), Q = that of W[32768] (255):
  // 460 wraps to 204.
  EXPECT_EQ(pixel(0, 0), 204);
}

TEST(SceneWaveBands, QuotientDropsTheRemainder) {
  precompute_tables();
  struct quotient_case {
    int x, y, q;
  };
  // 49/50 and 50/50; 799/50 = 15.98 and 800/50 = 16 fall on two sides of a 16-entry step; the largest.
  const quotient_case cases[] = {{7, 7, 0}, {10, 5, 1}, {17, 47, 15}, {20, 40, 16}, {319, 199, 1269}};
  for (int k : {0, 4, 100, 196, 199}) {
    draw_wave_bands_frame(k);
    for (const auto &c : cases)
      EXPECT_EQ(pixel(c.x, c.y), bands_pixel(c.x, c.y, c.q, 20 * k))
          << "frame " << k << " (" << c.x << ", " << c.y << ")";
  }
}
