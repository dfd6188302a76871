// The show's tables and every frame of its computed scenes, byte for byte against the straightforward
// versions in reference/.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ahead.h"
#include "cpu.h"
#include "display/screen.h"
#include "display/tables.h"
#include "pictures/picture.h"
#include "reference/reference.h"
#include "rows.h"
#include "scenes/scene_flag_plasma.h"
#include "scenes/scene_grey_tunnel.h"
#include "scenes/scene_rotozoom.h"
#include "scenes/scene_warp_tunnel.h"
#include "scenes/scene_wave_bands.h"
#include "scenes/scene_wave_plaid.h"

// Every way the show's code can run here: each vector path this processor has, at 1, 2 and all threads,
// each frame's rows shared out or (a scene's frames in turn) whole frames drawn ahead on the threads.
struct run_config {
  cpu_path path;
  int threads;
  bool whole_frames;
};
static std::vector<run_config> run_configs(void) {
  std::vector<run_config> configs;
  for (cpu_path path : {CPU_PORTABLE, CPU_AVX2}) {
    if (!cpu_use_path(path)) continue;
    for (int threads : {1, 2, cpu_cores()})
      if (threads != 2 || cpu_cores() > 2)
        for (bool whole : {false, true})
          if (!whole || threads > 1) configs.push_back({path, threads, whole});
  }
  return configs;
}
static std::string config_name(const run_config &c) {
  return std::string(cpu_path_name(c.path)) + " path, " + std::to_string(c.threads) + " threads" +
         (c.whole_frames ? ", whole frames" : "");
}
static void use_threads(const run_config &c) {
  rows_set_threads(c.whole_frames ? 1 : c.threads);
  ahead_set_threads(c.whole_frames ? c.threads : 1);
}

// Where two frames first differ, or "" when they are the same.
static std::string first_difference(const uint8_t *got, const uint8_t *want) {
  for (int p = 0; p < SCREEN_PIXELS; p++)
    if (got[p] != want[p])
      return "pixel (" + std::to_string(p % SCREEN_WIDTH) + ", " + std::to_string(p / SCREEN_WIDTH) + ") is " +
             std::to_string(got[p]) + ", not " + std::to_string(want[p]);
  return "";
}

struct scene_case {
  const char *name;
  int frames;
  void (*draw)(int k);
  void (*ref_draw)(int k);
};

// The rotozoom's angle at frame k, summed here step by step in single precision: the reference's angle, so
// that the show's own angle for a frame number is held to it too.
static float rotozoom_angle(int k) {
  float a = 0.0f;
  for (int n = 0; n < k; n++) a = rotozoom_next_angle(a);
  return a;
}
static void ref_draw_rotozoom_k(int k) { ref_draw_rotozoom_frame(rotozoom_angle(k)); }

static void PrintTo(const scene_case &c, std::ostream *os) { *os << c.name; }

static const scene_case scene_cases[] = {
    {"grey_tunnel", GREY_TUNNEL_FRAMES, draw_grey_tunnel_frame, ref_draw_grey_tunnel_frame},
    {"wave_plaid", WAVE_PLAID_FRAMES, draw_wave_plaid_frame, ref_draw_wave_plaid_frame},
    {"flag_plasma", FLAG_PLASMA_FRAMES, draw_flag_plasma_frame, ref_draw_flag_plasma_frame},
    {"warp_tunnel", WARP_TUNNEL_FRAMES, draw_warp_tunnel_frame, ref_draw_warp_tunnel_frame},
    {"wave_bands", WAVE_BANDS_FRAMES, draw_wave_bands_frame, ref_draw_wave_bands_frame},
    {"rotozoom", ROTOZOOM_FRAMES, draw_rotozoom_frame_number, ref_draw_rotozoom_k},
};

// The machine's own choice again after a test has forced one.
class SceneReference : public ::testing::TestWithParam<scene_case> {
 protected:
  static void SetUpTestSuite() {
    ref_precompute_tables();
    precompute_tables();
  }
  void TearDown() override { restore_defaults(); }

 public:
  static void restore_defaults(void) {
    cpu_use_path(CPU_AVX2) || cpu_use_path(CPU_PORTABLE);
    rows_set_threads(1);
    ahead_set_threads(1);
  }
};

TEST(SceneReferenceTables, TablesMatchTheReference) {
  ref_precompute_tables();
  for (const run_config &config : run_configs()) {
    SCOPED_TRACE(config_name(config));
    cpu_use_path(config.path);
    use_threads(config);
    std::memset(wave_table, 0x5A, sizeof wave_table);
    std::memset(tunnel_table, 0x5A, sizeof tunnel_table);
    precompute_tables();
    for (int i = 0; i < WAVE_ENTRIES; i++) ASSERT_EQ(wave_table[i], ref_wave_table[i]) << "wave entry " << i;
    for (int p = 0; p < TUNNEL_ENTRIES; p++) ASSERT_EQ(tunnel_table[p], ref_tunnel_table[p]) << "tunnel entry " << p;
  }
  SceneReference::restore_defaults();
}

TEST_P(SceneReference, EveryFrameMatchesTheReference) {
  const scene_case &c = GetParam();
  // A texture with no two neighbours alike, tail included, so that any sample read from the wrong place shows.
  uint8_t *window = texture_buffer + PICTURE_MAP_BYTES;
  for (int n = 0; n < PICTURE_PIXEL_BYTES + TEXTURE_TAIL_BYTES; n++) window[n] = uint8_t(n * 151 + n / 256 * 7);
  std::vector<uint8_t> want(size_t(c.frames) * SCREEN_PIXELS);
  for (int k = 0; k < c.frames; k++) {
    c.ref_draw(k);
    std::memcpy(&want[size_t(k) * SCREEN_PIXELS], frame_buffer, SCREEN_PIXELS);
  }
  for (const run_config &config : run_configs()) {
    cpu_use_path(config.path);
    use_threads(config);
    for (int k = 0; k < c.frames; k++) {
      // Whatever the last frame left is overwritten: a pixel the fast code never writes shows as this.
      std::memset(frame_buffer, 0xA5 ^ k, SCREEN_PIXELS);
      if (config.whole_frames)
        frame_draw(c.draw, k, c.frames);
      else
        c.draw(k);
      std::string diff = first_difference(frame_buffer, &want[size_t(k) * SCREEN_PIXELS]);
      ASSERT_EQ(diff, "") << c.name << " frame " << k << ", " << config_name(config);
    }
  }
  std::memset(window + PICTURE_PIXEL_BYTES, 0, TEXTURE_TAIL_BYTES);
}

INSTANTIATE_TEST_SUITE_P(, SceneReference, ::testing::ValuesIn(scene_cases),
                         [](const auto &info) { return std::string(info.param.name); });
