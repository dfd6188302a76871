#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "testkit.h"

// The whole show's trace from the test pictures: every frame's checksum, so one changed pixel in one
// frame fails. After a deliberate change of the frames, rewrite it with MODE13_WRITE_GOLDEN=1 and say
// in the commit why the frames changed.
static const std::string golden_path = std::string(MODE13_SOURCE_DIR) + "/tests/golden/show.trace";

static run_result run_headless_show(void) {
  std::string dir = make_temp_dir();
  write_test_pictures(dir);
  write_test_module(dir);
  return run_mode13({"--headless", "--data", dir, "--trace", "-"});
}

TEST(ShowTrace, WholeShowMatchesTheGoldenTrace) {
  run_result r = run_headless_show();
  ASSERT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "");
  if (std::getenv("MODE13_WRITE_GOLDEN")) {
    write_file(golden_path, std::vector<uint8_t>(r.out.begin(), r.out.end()));
    GTEST_SKIP() << "wrote " << golden_path;
  }
  std::vector<uint8_t> bytes = read_file(golden_path);
  ASSERT_FALSE(bytes.empty()) << "no golden trace at " << golden_path;
  std::vector<std::string> want = lines_of(std::string(bytes.begin(), bytes.end())), got = lines_of(r.out);
  for (size_t n = 0; n < want.size() && n < got.size(); n++)
    ASSERT_EQ(got[n], want[n]) << "first difference at trace line " << n + 1;
  EXPECT_EQ(got.size(), want.size());
}

TEST(ShowTrace, ListsEveryFrameInTheRunningOrderOnTheVirtualClock) {
  struct step {
    const char *name;
    int frames;   // 0 for a picture
    int wait_ms;  // waited after it
  };
  const step order[] = {{"pressent.tga", 0, 1000}, {"grey_tunnel", 84, 0},  {"wave_plaid", 200, 0},
                        {"untitled.tga", 0, 2000}, {"flag_plasma", 200, 0}, {"warp_tunnel", 96, 0},
                        {"wave_bands", 200, 0},    {"nut.tga", 0, 1000},    {"rotozoom", 200, 0},
                        {"griits.tga", 0, 1000}};
  // A picture takes no frame time; each scene frame is stamped, then the clock moves on 1000/70 ms.
  std::vector<std::string> want;
  long waited = 0, frames = 0;
  char line[128];
  for (const auto &s : order) {
    const int count = s.frames ? s.frames : 1;
    for (int k = 0; k < count; k++) {
      const double ms = double(waited) + double(frames) * (1000.0 / 70.0);
      if (s.frames)
        std::snprintf(line, sizeof line, "%s %d %.3f", s.name, k, ms);
      else
        std::snprintf(line, sizeof line, "picture %s %.3f", s.name, ms);
      want.push_back(line);
      if (s.frames) frames++;
    }
    waited += s.wait_ms;
  }
  ASSERT_EQ(want.size(), 984u);

  run_result r = run_headless_show();
  ASSERT_EQ(r.status, 1) << r.err;
  std::vector<std::string> got = lines_of(r.out);
  ASSERT_EQ(got.size(), 984u);
  for (size_t n = 0; n < got.size(); n++) {
    // Drop the two checksums: "<label...> <fb> <pal> <ms>".
    std::string g = got[n];
    size_t ms_at = g.rfind(' '), pal_at = g.rfind(' ', ms_at - 1), fb_at = g.rfind(' ', pal_at - 1);
    ASSERT_NE(fb_at, std::string::npos) << g;
    ASSERT_EQ(g.substr(0, fb_at) + g.substr(ms_at), want[n]) << "trace line " << n + 1;
  }
}
