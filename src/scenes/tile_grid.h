// The flat board of coloured cells that two scenes turn and tilt in perspective over their frames.
#pragma once
#include <array>
#include <cstdint>

enum { FLAG_COLUMNS = 16, FLAG_ROWS = 8, LOGO_COLUMNS = 32, LOGO_ROWS = 16, TILE_BLOCK = 4 };
enum { FLAG_CELLS = FLAG_COLUMNS * FLAG_ROWS, LOGO_CELLS = LOGO_COLUMNS * LOGO_ROWS };
enum { MAX_GRID_CELLS = LOGO_CELLS, MAX_GRID_ROWS = LOGO_ROWS };

// Cell tables, row by row (column i, row j is element j*columns + i); a cell's low byte is its colour.
extern const std::array<int32_t, FLAG_CELLS> flag_grid;  // white field, blue cross
extern const std::array<int32_t, LOGO_CELLS> logo_grid;  // red logo on black

// One board: its cells, its size and how far the viewer stands from it.
struct tile_grid {
  const int32_t *cells;
  int columns, rows;
  double distance;
};
extern const tile_grid GRID_FLAG;  // drawn by the flag plasma
extern const tile_grid GRID_LOGO;  // drawn by the wave plaid

// The turn angle a scene passes for its frame counter T (0, 20, ...): T/1000 rounded to single precision.
inline float tile_grid_turn(int32_t T) { return float(double(T) * 0.001); }

// Top-left screen pixel of every cell's block at turn t, in cell-table order (may lie off the screen).
void tile_grid_blocks(const tile_grid &grid, float t, int32_t *x0, int32_t *y0);
// Draws each cell as a solid 4x4 block at its projected position, column by column, later blocks on top;
// only the on-screen part of a block is written.
void draw_tile_grid(const tile_grid &grid, float t);
