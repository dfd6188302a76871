#include "scenes/scene_warp_tunnel.h"

#include <cstdint>

#include "display/screen.h"
#include "display/tables.h"
#include "frame.h"

void draw_warp_tunnel_frame(int k) {
  // One phase moves the warp inward, turns the warped angle back and cycles the colours.
  const int32_t t = 420 * k;
  for (int p = 0; p < SCREEN_PIXELS; p++) {
    const int32_t e = tunnel_table[p];
    const uint32_t w1 = uint32_t(wave_table[((e >> 16) + t) & 0xFFFF]);
    // Only the low 16 bits of 3*e matter (three times the angle), so the wrap of the product is harmless.
    const uint32_t i2 = (3u * uint32_t(e) + w1 - uint32_t(t)) & 0xFFFF;
    const uint32_t w2 = uint32_t(wave_table[i2]);
    frame_buffer[p] = uint8_t((w2 + uint32_t(t)) >> 8);
  }
}

static_assert((40000 + 419) / 420 == WARP_TUNNEL_FRAMES, "the frames of the turn to 40000");

void scene_warp_tunnel(void) {
  load_ramp_palette(RAMP_RED_GREEN);
  // The scene ends once the phase t = 420k has reached 40000.
  for (int k = 0; 420 * k < 40000; k++) {
    draw_warp_tunnel_frame(k);
    end_of_frame("warp_tunnel", k);
  }
}
