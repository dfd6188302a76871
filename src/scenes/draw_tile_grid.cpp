#include <cmath>
#include <cstring>

#include "display/screen.h"
#include "scenes/tile_grid.h"

void tile_grid_blocks(const tile_grid &grid, float t, int32_t *x0, int32_t *y0) {
  // The board is tilted about its own across axis by s, then turned by t in the screen plane. The five
  // coefficients pass through single precision, as the pixels they make always did.
  const double td = t;
  const float s = float(td * 1.234546232462);
  const double sd = s;
  const float cx = float(std::cos(td));
  const float sx = float(std::sin(td));
  const float kx = float(std::cos(sd) * -std::sin(td));
  const float ky = float(std::cos(sd) * std::cos(td));
  const float kz = float(-std::sin(sd));
  const double u_centre = (grid.columns - 1) / 2.0, v_centre = (grid.rows - 1) / 2.0;
  // A row's perspective divisor and its terms in v are the same in every column: taken once a row.
  double w[MAX_GRID_ROWS], kyv[MAX_GRID_ROWS], kxv[MAX_GRID_ROWS];
  for (int j = 0; j < grid.rows; j++) {
    const double v = j - v_centre;
    w[j] = 1.0 / (grid.distance + double(kz) * v);
    kyv[j] = double(ky) * v;
    kxv[j] = double(kx) * v;
  }
  for (int i = 0; i < grid.columns; i++) {
    const double u = i - u_centre;
    const double sxu = double(sx) * u, cxu = double(cx) * u;
    for (int j = 0; j < grid.rows; j++) {
      const int n = j * grid.columns + i;
      y0[n] = int32_t(((sxu + kyv[j]) * 160.0) * w[j] + 100.0);
      x0[n] = int32_t(((cxu + kxv[j]) * 192.0) * w[j] + 160.0);
    }
  }
}

void draw_tile_grid(const tile_grid &grid, float t) {
  int32_t x0[MAX_GRID_CELLS], y0[MAX_GRID_CELLS];
  tile_grid_blocks(grid, t, x0, y0);
  // Column by column and down each column, so that where blocks overlap the later one covers the earlier.
  for (int i = 0; i < grid.columns; i++) {
    for (int j = 0; j < grid.rows; j++) {
      const int n = j * grid.columns + i;
      // The frame buffer is only the screen: a block reaching past an edge shows its on-screen part.
      const int left = x0[n] < 0 ? 0 : x0[n];
      const int right = x0[n] + TILE_BLOCK > SCREEN_WIDTH ? SCREEN_WIDTH : x0[n] + TILE_BLOCK;
      const int top = y0[n] < 0 ? 0 : y0[n];
      const int bottom = y0[n] + TILE_BLOCK > SCREEN_HEIGHT ? SCREEN_HEIGHT : y0[n] + TILE_BLOCK;
      if (left >= right) continue;
      const uint8_t colour = uint8_t(grid.cells[n]);
      if (right - left == TILE_BLOCK) {
        // A whole block row is one 4-byte store, not a call.
        const uint32_t four = colour * 0x01010101u;
        for (int y = top; y < bottom; y++) std::memcpy(frame_buffer + y * SCREEN_WIDTH + left, &four, 4);
      } else {
        for (int y = top; y < bottom; y++)
          std::memset(frame_buffer + y * SCREEN_WIDTH + left, colour, size_t(right - left));
      }
    }
  }
}
