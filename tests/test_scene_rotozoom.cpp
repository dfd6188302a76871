#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "pictures/picture.h"
#include "scenekit.h"
#include "scenes/scene_rotozoom.h"

TEST(SceneRotozoom, AngleRunsTwoHundredFramesInSinglePrecision) {
  int frames = 0;
  float a = 0.0f, last = 0.0f;
  for (; a < ROTOZOOM_ANGLE_LIMIT; a = rotozoom_next_angle(a)) {
    last = a;
    frames++;
  }
  EXPECT_EQ(frames, 200);
  EXPECT_NEAR(last, 19.90004, 0.000005);
  EXPECT_NEAR(a, 20.00004, 0.000005);
  EXPECT_NE(last, 19.9f);  // the rounding of each addition is carried along
}

TEST(SceneRotozoom, WindowIndexWrapsToSixteenBits) {
  struct wrap_case {
    int v, u;
    uint32_t index;
  };
  const wrap_case cases[] = {
      {-1, 0, 65216},    // into the tail behind the picture
      {-1, 320, 0},      //
      {204, 256, 0},     // 65536 wraps to the start
      {0, -1, 65535},    // the window's last byte
      {10, 320, 3520},   // past the right edge: the start of the next row
      {11, 0, 3520},     //
      {199, 319, 63999}  // the picture's last pixel
  };
  for (const auto &c : cases) EXPECT_EQ(rotozoom_window_index(c.v, c.u), c.index) << c.v << ", " << c.u;
}

TEST(SceneRotozoom, BlockPositionsTruncateTowardZero) {
  // With C slightly above 1 and S = 0, block row l = -98 samples texture row -0.297 (row 0, index 160)
  // or -1.0625 (row -1, index 65376), never the floor.
  EXPECT_EQ(rotozoom_block_index(-98, 0, 1.0234375f, 0.0f), 160u);
  EXPECT_EQ(rotozoom_block_index(-98, 0, 1.03125f, 0.0f), 65376u);
  // S = 0.5, l = -98, i = -7: row -1.5 becomes -1 (column 202), not -2.
  EXPECT_EQ(rotozoom_block_index(-98, -7, 1.0f, 0.5f), uint32_t(-320 + 202 + 65536));
}

TEST(SceneRotozoom, UnturnedFrameShowsEverySecondPixelUprightAndTheTailOnTop) {
  uint8_t *pixels = texture_buffer + PICTURE_MAP_BYTES;
  for (int n = 0; n < PICTURE_PIXEL_BYTES + TEXTURE_TAIL_BYTES; n++) pixels[n] = uint8_t(n * 7 + n / 320);
  draw_rotozoom_frame(0.0f);
  for (int k = 0; k < 100; k++)
    for (int m = 0; m < 160; m++) {
      // Block (2m, 2k) shows texture row 200 - 2k, column 2m; the top block row reads the tail.
      const uint8_t want = pixels[(200 - 2 * k) * 320 + 2 * m];
      for (int d = 0; d < 4; d++)
        ASSERT_EQ(pixel(2 * m + d % 2, 2 * k + d / 2), want) << "block (" << 2 * m << ", " << 2 * k << ")";
    }
  std::memset(pixels + PICTURE_PIXEL_BYTES, 0, TEXTURE_TAIL_BYTES);
}
