// The picture rotozoom: the last computed scene, 200 frames of a picture turning and zooming.
#pragma once
#include <cstdint>

enum { ROTOZOOM_FRAMES = 200 };  // the angle steps that stay below ROTOZOOM_ANGLE_LIMIT

// The sampler's 16-bit window from the texture's first pixel byte: rows past 199, or a negative index,
// wrap into it (into the zero tail behind the picture, or round to its start).
inline uint32_t rotozoom_window_index(int32_t v, int32_t u) { return (uint32_t(v) * 320u + uint32_t(u)) & 0xFFFF; }
// Window index of the block with parameters l (row, 100 down to -98) and i (column, -160 up to 158)
// for the frame's single-precision cosine C and sine S. The frame computes the same in parts: its
// products once a row or a column, the sums a block.
inline uint32_t rotozoom_block_index(int32_t l, int32_t i, float C, float S) {
  const int32_t v = int32_t((double(l) * double(C) + double(i) * double(S)) + 100.0);
  const int32_t u = int32_t((double(l) * -double(S) + double(i) * double(C)) + 160.0);
  return rotozoom_window_index(v, u);
}
// The angle of the frame after the one at a: a + 0.1, summed and kept in single precision.
constexpr float rotozoom_next_angle(float a) { return a + 0.1f; }
// The scene ends at the first angle that reaches this.
constexpr float ROTOZOOM_ANGLE_LIMIT = 20.0f;

// Draws the frame for angle a from texture_buffer, in 2x2 blocks.
void draw_rotozoom_frame(float a);
// The angle of frame k (0 to ROTOZOOM_FRAMES - 1): k steps from 0, each sum kept in single precision.
float rotozoom_frame_angle(int k);
// Draws frame k, at rotozoom_frame_angle(k).
void draw_rotozoom_frame_number(int k);
// Reads the named picture as the texture, makes its colours the palette and runs all 200 frames.
void scene_rotozoom(const char *name);
