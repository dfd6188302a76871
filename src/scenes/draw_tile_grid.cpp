#include <cmath>
#include <cstring>

#include "display/screen.h"
#include "scenes/tile_grid.h"

// Top-left pixel of every block, column by column and down each column (element i*rows + j): the order
// they are drawn in, so that the drawing reads them in a line.
static void grid_positions(const tile_grid &grid, float t, int32_t *x0, int32_t *y0) {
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
  // Four rows at a time in the compiler's vectors: the same operations in the same order, so the same
  // roundings; both boards have a multiple of four rows.
  static_assert(MAX_GRID_ROWS % 4 == 0 && FLAG_ROWS % 4 == 0 && LOGO_ROWS % 4 == 0, "rows in fours");
  typedef double four_doubles __attribute__((vector_size(32)));
  typedef int32_t four_ints __attribute__((vector_size(16)));
  for (int i = 0; i < grid.columns; i++) {
    const double u = i - u_centre;
    const double sxu = double(sx) * u, cxu = double(cx) * u;
    int32_t *xs = x0 + i * grid.rows, *ys = y0 + i * grid.rows;
    for (int j = 0; j < grid.rows; j += 4) {
      four_doubles wj, kyj, kxj;
      std::memcpy(&wj, w + j, sizeof wj);
      std::memcpy(&kyj, kyv + j, sizeof kyj);
      std::memcpy(&kxj, kxv + j, sizeof kxj);
      const four_ints yj = __builtin_convertvector(((sxu + kyj) * 160.0) * wj + 100.0, four_ints);
      const four_ints xj = __builtin_convertvector(((cxu + kxj) * 192.0) * wj + 160.0, four_ints);
      std::memcpy(ys + j, &yj, sizeof yj);
      std::memcpy(xs + j, &xj, sizeof xj);
    }
  }
}

void tile_grid_blocks(const tile_grid &grid, float t, int32_t *x0, int32_t *y0) {
  int32_t xs[MAX_GRID_CELLS], ys[MAX_GRID_CELLS];
  grid_positions(grid, t, xs, ys);
  for (int i = 0; i < grid.columns; i++)
    for (int j = 0; j < grid.rows; j++) {
      x0[j * grid.columns + i] = xs[i * grid.rows + j];
      y0[j * grid.columns + i] = ys[i * grid.rows + j];
    }
}

void draw_tile_grid(const tile_grid &grid, float t) {
  int32_t x0[MAX_GRID_CELLS], y0[MAX_GRID_CELLS];
  grid_positions(grid, t, x0, y0);
  // Locals, which the byte stores below cannot be taken to overwrite.
  const int32_t *const cells = grid.cells;
  const int columns = grid.columns, rows = grid.rows;
  uint8_t *const screen = frame_buffer;
  const uint32_t last_x = SCREEN_WIDTH - int(TILE_BLOCK), last_y = SCREEN_HEIGHT - int(TILE_BLOCK);
  // Column by column and down each column, so that where blocks overlap the later one covers the earlier.
  for (int i = 0, m = 0; i < columns; i++) {
    for (int j = 0; j < rows; j++, m++) {
      const int x = x0[m], y = y0[m];
      const uint8_t colour = uint8_t(cells[j * columns + i]);
      if (uint32_t(x) <= last_x && uint32_t(y) <= last_y) {
        // Wholly on the screen, as nearly every block is: four 4-byte stores.
        const uint32_t four = colour * 0x01010101u;
        uint8_t *at = screen + y * SCREEN_WIDTH + x;
        for (int r = 0; r < TILE_BLOCK; r++) std::memcpy(at + r * SCREEN_WIDTH, &four, 4);
        continue;
      }
      // The frame buffer is only the screen: a block reaching past an edge shows its on-screen part.
      const int left = x < 0 ? 0 : x, right = x + TILE_BLOCK > SCREEN_WIDTH ? SCREEN_WIDTH : x + TILE_BLOCK;
      const int top = y < 0 ? 0 : y, bottom = y + TILE_BLOCK > SCREEN_HEIGHT ? SCREEN_HEIGHT : y + TILE_BLOCK;
      if (left >= right) continue;
      for (int r = top; r < bottom; r++) std::memset(screen + r * SCREEN_WIDTH + left, colour, size_t(right - left));
    }
  }
}
