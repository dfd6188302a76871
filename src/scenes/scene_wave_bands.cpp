#include "scenes/scene_wave_bands.h"

#include <cstdint>

#include "display/screen.h"
#include "display/tables.h"
#include "frame.h"

// Every index is masked to a multiple of 16: only one entry in sixteen is ever read.
static inline uint32_t wave16(uint32_t index) { return uint32_t(wave_table[index & 0xFFF0]); }

void draw_wave_bands_frame(int k) {
  const uint32_t t = 20u * uint32_t(k);
  for (uint32_t y = 0; y < SCREEN_HEIGHT; y++) {
    uint8_t *row = frame_buffer + y * SCREEN_WIDTH;
    for (uint32_t x = 0; x < SCREEN_WIDTH; x++) {
      const uint32_t q = x * y / 50;  // remainder dropped
      const uint32_t A = wave16(q + t + 16384);
      const uint32_t B = wave16(t + x + y);
      const uint32_t P = wave16(t + x + A) & 0xFF;
      const uint32_t Q = wave16(t + x + B) & 0xFF;
      row[x] = uint8_t(P + Q);
    }
  }
}

void scene_wave_bands(void) {
  load_ramp_palette(RAMP_RED_GREEN);
  for (int k = 0; k < WAVE_BANDS_FRAMES; k++) {
    draw_wave_bands_frame(k);
    end_of_frame("wave_bands", k);
  }
}
