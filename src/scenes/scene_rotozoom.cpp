#include "scenes/scene_rotozoom.h"

#include <cmath>

#include "display/screen.h"
#include "pictures/picture.h"
#include "frame.h"

void draw_rotozoom_frame(float a) {
  // The sine's angle runs 1.1 times faster than the cosine's, so the matrix also scales: the zoom.
  const float C = float(std::cos(double(a)));
  const float S = float(std::sin(double(a) * 1.1));
  const uint8_t *window = texture_buffer + PICTURE_MAP_BYTES;
  for (int k = 0; k < SCREEN_HEIGHT / 2; k++) {
    const int32_t l = 100 - 2 * k;
    uint8_t *top = frame_buffer + 2 * k * SCREEN_WIDTH;
    uint8_t *bottom = top + SCREEN_WIDTH;
    for (int m = 0; m < SCREEN_WIDTH / 2; m++) {
      const uint8_t p = window[rotozoom_block_index(l, 2 * m - 160, C, S)];
      top[2 * m] = p;
      top[2 * m + 1] = p;
      bottom[2 * m] = p;
      bottom[2 * m + 1] = p;
    }
  }
}

// The scene's loop, counted at compile time: single-precision sums fold exactly as they run.
static constexpr int rotozoom_frame_count(void) {
  int k = 0;
  float a = 0.0f;
  do {
    k++;
    a = rotozoom_next_angle(a);
  } while (a < ROTOZOOM_ANGLE_LIMIT);
  return k;
}
static_assert(rotozoom_frame_count() == ROTOZOOM_FRAMES, "the angle steps below the limit");

void scene_rotozoom(const char *name) {
  load_picture(name, texture_buffer);
  load_picture_palette(texture_buffer);
  int k = 0;
  float a = 0.0f;
  do {
    draw_rotozoom_frame(a);
    end_of_frame("rotozoom", k++);
    a = rotozoom_next_angle(a);
  } while (a < ROTOZOOM_ANGLE_LIMIT);
}
