// The CPU scaling of the window: every pixel keeps its colour at its centre, and (sharp) all are as wide.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "layout/scale.h"

struct axis_case {
  scaling_mode mode;
  int src, out;
};

static std::vector<scale_tap> taps_for(const axis_case &c) {
  std::vector<scale_tap> taps(c.out);
  scale_axis(c.mode, c.src, c.out, taps.data());
  return taps;
}

// How many output pixels each source pixel covers, counting a mixed one by its weight.
static std::vector<double> widths(const axis_case &c, const std::vector<scale_tap> &taps) {
  std::vector<double> w(c.src, 0.0);
  for (const scale_tap &t : taps) {
    w[t.a] += (256 - t.w) / 256.0;
    w[t.b] += t.w / 256.0;
  }
  return w;
}

TEST(ScaleAxis, EveryPixelCentreIsItsOwnColour) {
  // Sizes of a 4:3 or square rectangle in common windows, screens and odd resizes; sharp needs twice the
  // source size for an unmixed centre, nearest needs it once.
  const axis_case cases[] = {
      {SCALING_SHARP, 320, 1280},   {SCALING_SHARP, 200, 960},   {SCALING_SHARP, 320, 1440},
      {SCALING_SHARP, 200, 1080},   {SCALING_SHARP, 320, 747},   {SCALING_SHARP, 200, 560},
      {SCALING_SHARP, 320, 3840},   {SCALING_SHARP, 200, 2160},  {SCALING_SHARP, 320, 641},
      {SCALING_SHARP, 200, 401},    {SCALING_SHARP, 320, 2560},  {SCALING_SHARP, 200, 1600},
      {SCALING_NEAREST, 320, 1280}, {SCALING_NEAREST, 200, 960}, {SCALING_NEAREST, 320, 333},
      {SCALING_NEAREST, 200, 999},
  };
  for (const axis_case &c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.src << " -> " << c.out);
    std::vector<scale_tap> taps = taps_for(c);
    for (int x = 0; x < c.src; x++) {
      int j = int(std::floor((x + 0.5) * c.out / c.src));
      ASSERT_EQ(taps[j].a, x) << "at source pixel " << x;
      ASSERT_EQ(taps[j].w, 0) << "at source pixel " << x;
    }
  }
}

TEST(ScaleAxis, SharpPixelsAreEquallyWideAndNearestOnesAreNot) {
  const int sizes[][2] = {{320, 1280}, {200, 960}, {320, 1440}, {200, 1080}, {320, 747}, {200, 560}, {320, 641}};
  for (const auto &s : sizes) {
    axis_case c = {SCALING_SHARP, s[0], s[1]};
    SCOPED_TRACE(testing::Message() << c.src << " -> " << c.out);
    std::vector<double> w = widths(c, taps_for(c));
    double want = double(c.out) / c.src;
    // The linear step samples each pixel's edges at the output's spacing, which moves a width by a few
    // hundredths of an output pixel; nearest neighbour moves it by a whole one.
    for (int x = 1; x < c.src - 1; x++) ASSERT_NEAR(w[x], want, 0.1) << "source pixel " << x;
  }
  // The fault that sharp scaling avoids: 200 rows over 960 by nearest neighbour are 4 or 5 rows tall.
  axis_case c = {SCALING_NEAREST, 200, 960};
  std::vector<double> w = widths(c, taps_for(c));
  bool uneven = false;
  for (int x = 0; x < c.src; x++) uneven |= w[x] != w[0];
  EXPECT_TRUE(uneven);
}

TEST(ScaleAxis, TapsStayInsideTheSource) {
  for (scaling_mode mode : {SCALING_SHARP, SCALING_NEAREST, SCALING_SMOOTH})
    for (int out : {1, 7, 100, 320, 333, 641, 5000}) {
      axis_case c = {mode, 320, out};
      for (const scale_tap &t : taps_for(c)) {
        ASSERT_LT(t.a, 320);
        ASSERT_LT(t.b, 320);
        ASSERT_LE(t.w, 255);
        if (t.w) {
          ASSERT_EQ(t.b, t.a + 1);
        }
      }
    }
}

TEST(ScaleFrame, DrawsThePaletteColoursOfTheIndicesAndMixesOnlyAtEdges) {
  std::vector<uint8_t> pixels(64000);
  for (int i = 0; i < 64000; i++) pixels[i] = uint8_t((i % 320) * 3 + (i / 320) * 7);
  uint32_t argb[256];
  for (int i = 0; i < 256; i++)
    argb[i] = 0xFF000000u | uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i * 5 & 255);
  const int sizes[][2] = {{1280, 960}, {747, 560}, {1440, 1080}};
  for (const auto &s : sizes) {
    int w = s[0], h = s[1];
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    std::vector<scale_tap> cols(w), rows(h);
    scale_axis(SCALING_SHARP, 320, w, cols.data());
    scale_axis(SCALING_SHARP, 200, h, rows.data());
    // Drawn into a wider block, as into a window with bars: the pitch is honoured and nothing spills.
    int pitch_px = w + 13;
    std::vector<uint32_t> out(size_t(pitch_px) * h, 0x12345678u);
    scale_frame(pixels.data(), argb, cols.data(), w, rows.data(), h, out.data(), pitch_px * 4);
    for (int y = 0; y < 200; y++)
      for (int x = 0; x < 320; x++) {
        int j = int((x + 0.5) * w / 320), i = int((y + 0.5) * h / 200);
        ASSERT_EQ(out[size_t(i) * pitch_px + j], argb[pixels[y * 320 + x]]) << "pixel " << x << "," << y;
      }
    for (int i = 0; i < h; i++)
      for (int j = w; j < pitch_px; j++) ASSERT_EQ(out[size_t(i) * pitch_px + j], 0x12345678u);
    // A pixel where two mix lies between them, channel by channel.
    int i = 0;
    while (!rows[i].w) i++;
    for (int j = 0; j < w; j++) {
      if (cols[j].w) continue;
      uint32_t top = argb[pixels[rows[i].a * 320 + cols[j].a]], bottom = argb[pixels[rows[i].b * 320 + cols[j].a]];
      uint32_t got = out[size_t(i) * pitch_px + j];
      for (int shift = 0; shift < 24; shift += 8) {
        int lo = std::min(top >> shift & 255, bottom >> shift & 255),
            hi = std::max(top >> shift & 255, bottom >> shift & 255);
        ASSERT_GE(int(got >> shift & 255), lo);
        ASSERT_LE(int(got >> shift & 255), hi);
      }
    }
  }
}
