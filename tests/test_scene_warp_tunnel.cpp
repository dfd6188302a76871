/*
 * Three frames of the warp tunnel are drawn and compared with recorded values: the sampled pixels
 * show where a difference lies, the sum over the frame tells of changes between the samples. The
 * tables are computed once, before the first draw, and serve all three frames.
 */
#include <gtest/gtest.h>

#include "display/tables.h"
#include "scenekit.h"
#include "scenes/scene_warp_tunnel.h"

struct tunnel_frame {
  int k;
  int pixels[SAMPLE_PIXELS];  // at tunnel_samples, in order
  long sum;
};

// Frame 95 (t = 39900) is the last; there colour values above 255 wrap (pixel (0, 0): 340 stored as 84).
static const tunnel_frame warp_frames[] = {
    {0, {40, 70, 166, 119, 132, 134, 246}, 8230892},
    {1, {58, 91, 147, 99, 124, 133, 241}, 7517141},
    {95, {84, 81, 162, 211, 136, 47, 102}, 8787955},
};

TEST(SceneWarpTunnel, FramesMatchTheirKnownPixelsAndSums) {
  precompute_tables();
  for (const auto &f : warp_frames) {
    draw_warp_tunnel_frame(f.k);
    SCOPED_TRACE("frame " + std::to_string(f.k));
    for (int n = 0; n < SAMPLE_PIXELS; n++)
      EXPECT_EQ(pixel(tunnel_samples[n].x, tunnel_samples[n].y), f.pixels[n])
          << "at (" << tunnel_samples[n].x << ", " << tunnel_samples[n].y << ")";
    EXPECT_EQ(frame_sum(), f.sum);
  }
}
