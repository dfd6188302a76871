#include "scenes/tile_grid.h"

// The logo turned in perspective over the wave plaid: "#" is a red cell (64), "." a black one (0).
// Edit the picture here; the cell table is made from these rows when the program is compiled.
// clang-format off
static constexpr char logo_rows[16][33] = {
    "................................",
    "................................",
    ".##......##.....##....#########.",
    ".###....###....###....##########",
    ".####..####...####..........##..",
    ".##.####.##.....##.........##...",
    ".##..##..##.....##........##....",
    ".##......##.....##.......####...",
    ".##......##.....##..........###.",
    ".##......##.....##...........##.",
    ".##......##.....##...........##.",
    ".##......##.....##....##.....##.",
    ".##......##...######..#########.",
    ".##......##...######...#######..",
    "................................",
    "################################",
};
// clang-format on

// Each row must be exactly 32 cells of '#' or '.'; anything else stops the build here.
static constexpr std::array<int32_t, LOGO_CELLS> cells_of(const char (&rows)[LOGO_ROWS][33]) {
  std::array<int32_t, LOGO_CELLS> cells{};
  for (int j = 0; j < LOGO_ROWS; j++) {
    if (rows[j][LOGO_COLUMNS] != '\0') throw "a logo row is longer or shorter than 32 cells";
    for (int i = 0; i < LOGO_COLUMNS; i++) {
      char c = rows[j][i];
      if (c != '#' && c != '.') throw "a logo cell is neither '#' nor '.'";
      cells[j * LOGO_COLUMNS + i] = c == '#' ? 64 : 0;
    }
  }
  return cells;
}

constexpr std::array<int32_t, LOGO_CELLS> logo_grid = cells_of(logo_rows);

constexpr tile_grid GRID_LOGO = {logo_grid.data(), LOGO_COLUMNS, LOGO_ROWS, 32.0};
