// An .mp4's frames as mode13 makes them: the palette's colours in BT.709 at limited range, the picture
// sharp-scaled to the largest 4:3 rectangle and centred on black.
#include <gtest/gtest.h>

#include <vector>

#include "record/yuv.h"
#include "vga.h"

namespace {

struct frame {
  yuv_plan plan;
  std::vector<uint8_t> bytes;
  uint8_t y(int x, int yy) const { return bytes[size_t(yy) * size_t(plan.w) + size_t(x)]; }
  uint8_t u(int x, int yy) const { return bytes[size_t(plan.w * plan.h) + size_t(yy * plan.w / 2 + x)]; }
  uint8_t v(int x, int yy) const { return bytes[size_t(plan.w * plan.h) * 5 / 4 + size_t(yy * plan.w / 2 + x)]; }
};

frame make(int w, int h, const std::vector<uint8_t> &pixels, const uint8_t *dac) {
  frame f{yuv_plan_for(w, h), {}};
  f.bytes.resize(yuv_frame_bytes(f.plan));
  yuv_frame(f.plan, pixels.data(), dac, f.bytes.data());
  return f;
}

}  // namespace

TEST(RecYuv, PaletteColoursBecomeTheirBt709LevelsAtLimitedRange) {
  struct colour_case {
    uint8_t r, g, b;  // 6-bit
    int y, u, v;
  };
  const colour_case cases[] = {
      {0, 0, 0, 16, 128, 128}, {63, 63, 63, 235, 128, 128}, {63, 0, 0, 63, 102, 240},
      {0, 63, 0, 173, 42, 26}, {0, 0, 63, 32, 240, 118},
  };
  for (const colour_case &c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
    uint8_t dac[VGA_DAC_BYTES] = {};
    dac[3 * 7] = c.r;
    dac[3 * 7 + 1] = c.g;
    dac[3 * 7 + 2] = c.b;
    frame f = make(1280, 960, std::vector<uint8_t>(VGA_PIXELS, 7), dac);
    EXPECT_EQ(f.y(640, 480), c.y);
    EXPECT_EQ(f.u(320, 240), c.u);
    EXPECT_EQ(f.v(320, 240), c.v);
  }
}

TEST(RecYuv, PictureIsSharpScaledIntoTheMiddleOnBlack) {
  // Columns alternately of indices 0 (black) and 1 (white): at 1280 wide each source column is 4 output
  // columns exactly, sharp edges and all; at 1920x1080 the 4:3 picture is 1440 wide, with black each side.
  uint8_t dac[VGA_DAC_BYTES] = {};
  dac[3] = dac[4] = dac[5] = 63;
  std::vector<uint8_t> stripes(VGA_PIXELS);
  for (int p = 0; p < VGA_PIXELS; p++) stripes[size_t(p)] = uint8_t(p % 2);
  frame f = make(1280, 960, stripes, dac);
  for (int x = 0; x < 1280; x++) ASSERT_EQ(f.y(x, 500), x / 4 % 2 ? 235 : 16) << "column " << x;
  frame wide = make(1920, 1080, std::vector<uint8_t>(VGA_PIXELS, 1), dac);
  EXPECT_EQ(wide.plan.x0, 240);
  EXPECT_EQ(wide.plan.pw, 1440);
  EXPECT_EQ(wide.y(239, 540), 16);
  EXPECT_EQ(wide.y(240, 540), 235);
  EXPECT_EQ(wide.y(1679, 540), 235);
  EXPECT_EQ(wide.y(1680, 540), 16);
  EXPECT_EQ(wide.u(100, 270), 128);
  // Too small for a whole multiple: 266x200 in 320x200, its offset made even for the chroma.
  frame small = make(320, 200, std::vector<uint8_t>(VGA_PIXELS, 1), dac);
  EXPECT_EQ(small.plan.pw, 266);
  EXPECT_EQ(small.plan.x0 % 2, 0);
  EXPECT_EQ(small.y(small.plan.x0 - 1, 100), 16);
  EXPECT_EQ(small.y(small.plan.x0, 100), 235);
}
