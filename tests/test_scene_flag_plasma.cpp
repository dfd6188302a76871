#include <gtest/gtest.h>

#include "display/tables.h"
#include "scenekit.h"
#include "scenes/scene_flag_plasma.h"
#include "scenes/tile_grid.h"

TEST(SceneFlagPlasma, FirstFrameIsHorizontalBandsUnderTheFlag) {
  precompute_tables();
  draw_flag_plasma_frame(0);
  // wave_table[0] = 32768 shifts to 256, stored as 0.
  EXPECT_EQ(pixel(0, 0), 0);
  EXPECT_EQ(pixel(1, 0), 255);
  EXPECT_EQ(pixel(2, 0), 255);
  // The two inner lookups read mirror images summing to 65534..65536, so row y reads the table at
  // 128y - 2, 128y - 1 or 128y. The flag covers columns 70..253, rows 65..138 at t = 0.
  for (int y = 0; y < SCREEN_HEIGHT; y++)
    for (int x = 0; x < SCREEN_WIDTH; x++) {
      if (x >= 70 && x <= 253 && y >= 65 && y <= 138) continue;
      bool banded = false;
      for (int d = 0; d <= 2; d++) banded |= pixel(x, y) == uint8_t(wave_table[(128 * y - d) & 0xFFFF] >> 7);
      ASSERT_TRUE(banded) << "(" << x << ", " << y << ") = " << pixel(x, y);
    }
  // The flag over it: white cells (64) with the blue (192) upright in column 4, from (118, 65).
  EXPECT_EQ(pixel(70, 65), 64);
  EXPECT_EQ(pixel(73, 68), 64);
  EXPECT_EQ(pixel(118, 65), 192);
  EXPECT_EQ(pixel(70, 95), 192);  // row 3: the bar
}

TEST(SceneFlagPlasma, FlagTurnsOverEveryFrame) {
  precompute_tables();
  for (int k : {1, 64, 199}) {
    draw_flag_plasma_frame(k);
    int32_t x0[MAX_GRID_CELLS], y0[MAX_GRID_CELLS];
    tile_grid_blocks(GRID_FLAG, tile_grid_turn(20 * k), x0, y0);
    const int last = FLAG_COLUMNS * FLAG_ROWS - 1;
    EXPECT_EQ(pixel(x0[last] + 3, y0[last] + 3), 64) << "frame " << k;
  }
}
