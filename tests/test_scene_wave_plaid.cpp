#include <gtest/gtest.h>

#include "display/tables.h"
#include "scenekit.h"
#include "scenes/scene_wave_plaid.h"
#include "scenes/tile_grid.h"

TEST(SceneWavePlaid, FirstFrameIsRedAndGreenColumnsUnderTheLogo) {
  precompute_tables();
  draw_wave_plaid_frame(0);
  EXPECT_EQ(pixel(0, 0), 0);
  EXPECT_EQ(pixel(1, 0), 128);
  EXPECT_EQ(pixel(2, 0), 0);
  EXPECT_EQ(pixel(3, 0), 173);
  // Away from the logo (rows 62..140 at t = 0) even columns are red (0..127), odd ones green (128..255).
  for (int y = 0; y < SCREEN_HEIGHT; y++) {
    if (y >= 62 && y <= 140) continue;
    for (int x = 0; x < SCREEN_WIDTH; x++) ASSERT_EQ(pixel(x, y) >= 128, x % 2 == 1) << "(" << x << ", " << y << ")";
  }
  // The logo is drawn over the finished frame: its top-left cell is a black block at (67, 62), on green
  // and red columns alike.
  for (int y = 62; y < 66; y++)
    for (int x = 67; x < 71; x++) EXPECT_EQ(pixel(x, y), 0) << "(" << x << ", " << y << ")";
}

TEST(SceneWavePlaid, LaterFramesKeepTheirColumnsApartAndTheLogoTurns) {
  precompute_tables();
  for (int k : {1, 100, 199}) {
    draw_wave_plaid_frame(k);
    // The logo never reaches the outer 45 columns, so there the two halves of the palette stay apart.
    for (int y = 0; y < SCREEN_HEIGHT; y++)
      for (int x : {0, 1, 2, 3, 42, 43, 316, 317, 318, 319})
        ASSERT_EQ(pixel(x, y) >= 128, x % 2 == 1) << "frame " << k << " (" << x << ", " << y << ")";
    int32_t x0[MAX_GRID_CELLS], y0[MAX_GRID_CELLS];
    tile_grid_blocks(GRID_LOGO, tile_grid_turn(20 * k), x0, y0);
    const int last = LOGO_COLUMNS * LOGO_ROWS - 1;  // drawn last, so nothing covers it
    EXPECT_EQ(pixel(x0[last], y0[last]), uint8_t(logo_grid[last])) << "frame " << k;
  }
}
