#include "scenes/scene_wave_plaid.h"

#include <cstdint>

#include "display/screen.h"
#include "display/tables.h"
#include "frame.h"
#include "scenes/tile_grid.h"

// The colour of one column pair's pixel: a wave of three times the table value E, shifted by the frame.
static inline uint8_t plaid_colour(uint32_t m, uint32_t E, uint32_t T) {
  const uint32_t i = (m + 3u * E - T) & 0xFFFF;
  return uint8_t(((uint32_t(wave_table[i]) + T) >> 8) & 127);
}

void draw_wave_plaid_frame(int k) {
  const uint32_t T = 20u * uint32_t(k);
  const uint32_t m = uint32_t(wave_table[T]);
  for (int y = 0; y < SCREEN_HEIGHT; y++) {
    uint8_t *row = frame_buffer + y * SCREEN_WIDTH;
    // Even columns read the table as a 320-wide image (red bands across), odd columns as 200-entry
    // columns (green bands down).
    const int32_t *even = wave_table + y * SCREEN_WIDTH;
    const int32_t *odd = wave_table + y;
    for (int n = 0; n < SCREEN_WIDTH / 2; n++) {
      row[2 * n] = plaid_colour(m, uint32_t(even[2 * n]), T);
      row[2 * n + 1] = uint8_t(128 + plaid_colour(m, uint32_t(odd[400 * n]), T));
    }
  }
  draw_tile_grid(GRID_LOGO, tile_grid_turn(int32_t(T)));
}

void scene_wave_plaid(void) {
  load_ramp_palette(RAMP_RED_GREEN);
  for (int k = 0; k < WAVE_PLAID_FRAMES; k++) {
    draw_wave_plaid_frame(k);
    end_of_frame("wave_plaid", k);
  }
}
