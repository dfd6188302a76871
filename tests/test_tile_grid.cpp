#include <gtest/gtest.h>

#include <cstring>

#include "scenekit.h"
#include "scenes/tile_grid.h"

struct blocks {
  int32_t x[MAX_GRID_CELLS], y[MAX_GRID_CELLS];
};

static blocks blocks_of(const tile_grid &grid, float t) {
  blocks b;
  tile_grid_blocks(grid, t, b.x, b.y);
  return b;
}

TEST(SceneTileGrid, UnturnedBoardsLieOnTheirRegularLattice) {
  struct lattice {
    const tile_grid *grid;
    int x_first, x_step, y_first, y_step;
  };
  // The logo's rows come from 62.5, 67.5, ... truncated.
  const lattice cases[] = {{&GRID_FLAG, 70, 12, 65, 10}, {&GRID_LOGO, 67, 6, 62, 5}};
  for (const auto &c : cases) {
    blocks b = blocks_of(*c.grid, tile_grid_turn(0));
    for (int j = 0; j < c.grid->rows; j++)
      for (int i = 0; i < c.grid->columns; i++) {
        SCOPED_TRACE(testing::Message() << c.grid->columns << "-column grid, cell (" << i << ", " << j << ")");
        EXPECT_EQ(b.x[j * c.grid->columns + i], c.x_first + c.x_step * i);
        EXPECT_EQ(b.y[j * c.grid->columns + i], c.y_first + c.y_step * j);
      }
  }
}

TEST(SceneTileGrid, PositionsTruncateTowardZero) {
  // The logo's cell in column 0 and row 15 projects to row -0.35 at t = 1.38 and to -1.01 at t = 1.44.
  const int cell = 15 * LOGO_COLUMNS;
  EXPECT_EQ(blocks_of(GRID_LOGO, tile_grid_turn(1380)).y[cell], 0);
  EXPECT_EQ(blocks_of(GRID_LOGO, tile_grid_turn(1440)).y[cell], -1);
}

TEST(SceneTileGrid, BoardsStayInTheirKnownBoundsOverTheScenes) {
  // Over all 200 frames: the flag always wholly on the screen; the logo across the top and bottom edges
  // in exactly the frames that are known to do so, never across the sides.
  int flag_left = 999, flag_right = -999, flag_top = 999, flag_bottom = -999;
  int logo_left = 999, logo_right = -999, below = 0, above = 0;
  for (int T = 0; T < 4000; T += 20) {
    const float t = tile_grid_turn(T);
    blocks f = blocks_of(GRID_FLAG, t);
    for (int n = 0; n < FLAG_COLUMNS * FLAG_ROWS; n++) {
      flag_left = std::min(flag_left, f.x[n]);
      flag_right = std::max(flag_right, f.x[n] + TILE_BLOCK - 1);
      flag_top = std::min(flag_top, f.y[n]);
      flag_bottom = std::max(flag_bottom, f.y[n] + TILE_BLOCK - 1);
    }
    blocks l = blocks_of(GRID_LOGO, t);
    for (int n = 0; n < LOGO_COLUMNS * LOGO_ROWS; n++) {
      logo_left = std::min(logo_left, l.x[n]);
      logo_right = std::max(logo_right, l.x[n] + TILE_BLOCK - 1);
    }
    const int last = LOGO_COLUMNS * LOGO_ROWS - 1, first_of_last_row = 15 * LOGO_COLUMNS;
    if (l.y[last] >= 197) {
      below++;
      EXPECT_TRUE(T >= 1300 && T <= 1980) << "T = " << T;
      EXPECT_LE(l.y[last], 199);
    }
    if (l.y[first_of_last_row] < 0) {
      above++;
      EXPECT_TRUE(T == 1440 || T == 1460) << "T = " << T;
      EXPECT_EQ(l.y[first_of_last_row], -1);
    }
  }
  EXPECT_EQ(flag_left, 50);
  EXPECT_EQ(flag_right, 277);
  EXPECT_EQ(flag_top, 4);
  EXPECT_EQ(flag_bottom, 197);
  EXPECT_EQ(logo_left, 45);
  EXPECT_EQ(logo_right, 283);
  EXPECT_EQ(below, 35);
  EXPECT_EQ(above, 2);
}

TEST(SceneTileGrid, CellTablesHoldTheirDesigns) {
  // The logo's cells come from its rows of '#' (64) and '.' (0): a black top row and a red bottom row.
  for (int i = 0; i < LOGO_COLUMNS; i++) {
    EXPECT_EQ(logo_grid[i], 0) << "top row, column " << i;
    EXPECT_EQ(logo_grid[15 * LOGO_COLUMNS + i], 64) << "bottom row, column " << i;
  }
  for (int32_t c : logo_grid) EXPECT_TRUE(c == 0 || c == 64) << c;
  EXPECT_EQ(logo_grid[2 * LOGO_COLUMNS + 1], 64);
  EXPECT_EQ(logo_grid[2 * LOGO_COLUMNS + 3], 0);
  // The flag: white (64) with a blue (192) cross through column 4 and row 3.
  for (int j = 0; j < FLAG_ROWS; j++)
    for (int i = 0; i < FLAG_COLUMNS; i++) EXPECT_EQ(flag_grid[j * FLAG_COLUMNS + i], (i == 4 || j == 3) ? 192 : 64);
}

// What the screen must show after drawing over a background: each pixel the colour of the last block in
// drawing order (column by column, down each column) that covers it, else the background.
static void expect_painted(const tile_grid &grid, float t, uint8_t background) {
  std::memset(frame_buffer, background, SCREEN_PIXELS);
  draw_tile_grid(grid, t);
  blocks b = blocks_of(grid, t);
  static int owner[SCREEN_PIXELS];
  std::fill(owner, owner + SCREEN_PIXELS, -1);
  for (int i = 0; i < grid.columns; i++)
    for (int j = 0; j < grid.rows; j++) {
      const int n = j * grid.columns + i;
      for (int dy = 0; dy < TILE_BLOCK; dy++)
        for (int dx = 0; dx < TILE_BLOCK; dx++) {
          const int x = b.x[n] + dx, y = b.y[n] + dy;
          if (x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT) owner[y * SCREEN_WIDTH + x] = n;
        }
    }
  int wrong = 0;
  for (int p = 0; p < SCREEN_PIXELS; p++) {
    const int want = owner[p] < 0 ? background : uint8_t(grid.cells[owner[p]]);
    if (frame_buffer[p] != want && wrong++ < 5)
      ADD_FAILURE() << "t = " << t << ": pixel (" << p % SCREEN_WIDTH << ", " << p / SCREEN_WIDTH << ") is "
                    << int(frame_buffer[p]) << ", not " << want;
  }
  EXPECT_EQ(wrong, 0) << "t = " << t;
}

TEST(SceneTileGrid, LaterBlocksCoverEarlierOnesAndNothingElseIsDrawn) {
  // Every cell its own colour, so that any block drawn out of order shows.
  static int32_t numbered[FLAG_COLUMNS * FLAG_ROWS];
  for (int n = 0; n < FLAG_COLUMNS * FLAG_ROWS; n++) numbered[n] = 1 + n;
  const tile_grid numbered_flag = {numbered, FLAG_COLUMNS, FLAG_ROWS, 16.0};
  // Upright; near edge-on, where whole columns crowd together; mirrored.
  for (int T : {0, 1260, 1280, 2000, 3820, 3980}) expect_painted(numbered_flag, tile_grid_turn(T), 255);
}

TEST(SceneTileGrid, BlocksPastTheTopAndBottomShowTheirOnScreenRows) {
  // At t = 1.44 a block starts at row -1 and another at row 198; black cells are drawn, not skipped.
  expect_painted(GRID_LOGO, tile_grid_turn(1440), 7);
  expect_painted(GRID_LOGO, tile_grid_turn(1560), 7);  // a block starting at row 199
  std::memset(frame_buffer, 7, SCREEN_PIXELS);
  draw_tile_grid(GRID_LOGO, tile_grid_turn(1440));
  blocks b = blocks_of(GRID_LOGO, tile_grid_turn(1440));
  const int cell = 15 * LOGO_COLUMNS;  // column 0 of the all-red bottom row
  for (int y = 0; y < 3; y++) EXPECT_EQ(pixel(b.x[cell], y), 64) << "row " << y;
  int black = 0;
  for (int p = 0; p < SCREEN_PIXELS; p++) black += frame_buffer[p] == 0;
  EXPECT_GT(black, 0);
}
