#include <gtest/gtest.h>

#include "display/tables.h"
#include "scenes/scene_grey_tunnel.h"
#include "scenekit.h"

struct tunnel_frame {
  int k;
  int pixels[SAMPLE_PIXELS];  // at tunnel_samples, in order
  long sum;
};

// The first two frames and the last, whose turn of 34860 and wave shift of 69720 (acting as 4184) wrap.
static const tunnel_frame grey_frames[] = {
    {0, {76, 239, 94, 179, 5, 255, 45}, 8146274},
    {1, {84, 247, 103, 187, 7, 252, 51}, 8136552},
    {83, {241, 149, 8, 91, 151, 102, 209}, 8080519},
};

TEST(SceneGreyTunnel, FramesMatchTheirKnownPixelsAndSums) {
  precompute_tables();
  for (const auto &f : grey_frames) {
    draw_grey_tunnel_frame(f.k);
    SCOPED_TRACE("frame " + std::to_string(f.k));
    for (int n = 0; n < SAMPLE_PIXELS; n++)
      EXPECT_EQ(pixel(tunnel_samples[n].x, tunnel_samples[n].y), f.pixels[n])
          << "at (" << tunnel_samples[n].x << ", " << tunnel_samples[n].y << ")";
    EXPECT_EQ(frame_sum(), f.sum);
  }
}
