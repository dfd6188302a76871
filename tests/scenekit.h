// Helpers for the scene tests: reading the frame buffer back.
#pragma once
#include "display/screen.h"

// The pixel at (x, y) of the frame buffer.
inline int pixel(int x, int y) { return frame_buffer[y * SCREEN_WIDTH + x]; }
// The sum of all 64000 bytes of the frame buffer.
inline long frame_sum(void) {
  long sum = 0;
  for (int p = 0; p < SCREEN_PIXELS; p++) sum += frame_buffer[p];
  return sum;
}

struct screen_point {
  int x, y;
};
// Corners, the middle and the pixel of least depth: where both tunnels' known values lie.
enum { SAMPLE_PIXELS = 7 };
inline constexpr screen_point tunnel_samples[SAMPLE_PIXELS] = {{0, 0},    {319, 0},   {0, 199}, {319, 199},
                                                               {159, 99}, {160, 100}, {160, 97}};
