#include "scenes/scene_grey_tunnel.h"

#include <cstdint>

#include "display/screen.h"
#include "display/tables.h"
#include "frame.h"

void draw_grey_tunnel_frame(int k) {
  // off turns the pattern around the centre, a moves the wave through the depth.
  const uint32_t off = 420u * uint32_t(k);
  const int32_t a = 840 * k;
  for (int p = 0; p < SCREEN_PIXELS; p++) {
    const int32_t t = tunnel_table[p];
    const uint32_t w = uint32_t(wave_table[((t >> 16) - a) & 0xFFFF]);
    // Wrap-around sum; bits 8..15 are the colour, so the shift's kind does not matter for the byte.
    const uint32_t v = w + uint32_t(t) - off;
    frame_buffer[p] = uint8_t(v >> 8);
  }
}

static_assert((35000 + 419) / 420 == GREY_TUNNEL_FRAMES, "the frames of the turn to 35000");

void scene_grey_tunnel(void) {
  load_ramp_palette(RAMP_GREY);
  // The scene ends once the turn off = 420k has reached 35000.
  for (int k = 0; 420 * k < 35000; k++) {
    draw_grey_tunnel_frame(k);
    end_of_frame("grey_tunnel", k);
  }
}
