// The two tunnels against their known frames: pixels at the samples both share, and each frame's sum.
#include <gtest/gtest.h>

#include <ostream>

#include "display/tables.h"
#include "scenekit.h"
#include "scenes/scene_grey_tunnel.h"
#include "scenes/scene_warp_tunnel.h"

namespace {

struct tunnel_frame {
  int k;
  int pixels[SAMPLE_PIXELS];  // at tunnel_samples, in order
  long sum;
};

struct tunnel_case {
  const char *name;
  void (*draw)(int k);
  tunnel_frame frames[3];
};

void PrintTo(const tunnel_case &c, std::ostream *os) { *os << c.name; }

const tunnel_case tunnels[] = {
    // The first two frames and the last, whose turn of 34860 and wave shift of 69720 (acting as 4184) wrap.
    {"grey_tunnel",
     draw_grey_tunnel_frame,
     {{0, {76, 239, 94, 179, 5, 255, 45}, 8146274},
      {1, {84, 247, 103, 187, 7, 252, 51}, 8136552},
      {83, {241, 149, 8, 91, 151, 102, 209}, 8080519}}},
    // Frame 95 (t = 39900) is the last; there colour values above 255 wrap (pixel (0, 0): 340 stored as 84).
    {"warp_tunnel",
     draw_warp_tunnel_frame,
     {{0, {40, 70, 166, 119, 132, 134, 246}, 8230892},
      {1, {58, 91, 147, 99, 124, 133, 241}, 7517141},
      {95, {84, 81, 162, 211, 136, 47, 102}, 8787955}}},
};

class SceneTunnel : public testing::TestWithParam<tunnel_case> {};

TEST_P(SceneTunnel, FramesMatchTheirKnownPixelsAndSums) {
  const tunnel_case &c = GetParam();
  precompute_tables();
  for (const auto &f : c.frames) {
    c.draw(f.k);
    SCOPED_TRACE("frame " + std::to_string(f.k));
    for (int n = 0; n < SAMPLE_PIXELS; n++)
      EXPECT_EQ(pixel(tunnel_samples[n].x, tunnel_samples[n].y), f.pixels[n])
          << "at (" << tunnel_samples[n].x << ", " << tunnel_samples[n].y << ")";
    EXPECT_EQ(frame_sum(), f.sum);
  }
}

// No prefix: the names start with SceneTunnel, among the suites the undefined-behaviour build runs.
INSTANTIATE_TEST_SUITE_P(, SceneTunnel, testing::ValuesIn(tunnels),
                         [](const testing::TestParamInfo<tunnel_case> &i) { return std::string(i.param.name); });

}  // namespace
