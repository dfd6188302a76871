#include "scenes/scene_flag_plasma.h"

#include <cstdint>

#include "display/screen.h"
#include "display/tables.h"
#include "frame.h"
#include "scenes/tile_grid.h"

void draw_flag_plasma_frame(int k) {
  const uint32_t T = 20u * uint32_t(k);
  const uint32_t S = 4u * T;
  // All sums wrap at 32 bits and are reduced to 16 bits, so a negative index reads the top of the table.
  for (uint32_t y = 0; y < SCREEN_HEIGHT; y++) {
    uint8_t *row = frame_buffer + y * SCREEN_WIDTH;
    const uint32_t rising = 2u * T + 64u * y;  // plus 128 a pixel
    const uint32_t falling = S - 64u * y;      // minus 128 a pixel
    const uint32_t shift = 128u * y - 2u * T;
    for (uint32_t x = 0; x < SCREEN_WIDTH; x++) {
      const uint32_t a = uint32_t(wave_table[(rising + 128u * x) & 0xFFFF]);
      const uint32_t b = uint32_t(wave_table[(falling - 128u * x) & 0xFFFF]);
      const uint32_t i = (a + b + shift) & 0xFFFF;
      // Values from 32768 up shift to 256 and more: the stored low byte passes the palette twice.
      row[x] = uint8_t(uint32_t(wave_table[i]) >> 7);
    }
  }
  draw_tile_grid(GRID_FLAG, tile_grid_turn(int32_t(T)));
}

void scene_flag_plasma(void) {
  load_ramp_palette(RAMP_GREY_BLUE);
  for (int k = 0; k < FLAG_PLASMA_FRAMES; k++) {
    draw_flag_plasma_frame(k);
    end_of_frame("flag_plasma", k);
  }
}
