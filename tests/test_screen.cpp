// The mode switch, single palette entries through the DAC ports, and the three ramp palettes.
#include <gtest/gtest.h>

#include "display/screen.h"
#include "vga.h"

struct rgb {
  int r, g, b;
  bool operator==(const rgb &) const = default;
};
// The DAC holds three bytes an entry, red first, so entry 200 is bytes 600 to 602.
static rgb entry(int n) { return {vga_dac[3 * n], vga_dac[3 * n + 1], vga_dac[3 * n + 2]}; }

TEST(Screen, ModeSwitchClearsTheScreenToBlack) {
  set_video_mode(MODE_320X200X256);
  frame_buffer[1234] = 77;
  // The second switch asks for the mode already set: it must clear the marked pixel all the same.
  set_video_mode(MODE_320X200X256);
  for (int i = 0; i < SCREEN_PIXELS; i++) ASSERT_EQ(frame_buffer[i], 0) << i;
  EXPECT_EQ(entry(0), (rgb{0, 0, 0}));
  set_video_mode(MODE_TEXT);
}

TEST(Screen, DacEntryTakesRedGreenBlueInOrder) {
  set_dac_entry(200, 1, 2, 3);
  // The neighbour is written before either entry is read, so a write running past its three bytes
  // would show.
  set_dac_entry(201, 63, 0, 32);
  EXPECT_EQ(entry(200), (rgb{1, 2, 3}));
  EXPECT_EQ(entry(201), (rgb{63, 0, 32}));
}

TEST(Screen, RampPalettes) {
  const struct {
    ramp_variant v;
    int n;
    rgb want;
  } cases[] = {
      {RAMP_RED_GREEN, 0, {0, 0, 0}},      {RAMP_RED_GREEN, 127, {0, 0, 0}},  {RAMP_RED_GREEN, 63, {63, 0, 0}},
      {RAMP_RED_GREEN, 64, {63, 0, 0}},    {RAMP_RED_GREEN, 128, {0, 0, 0}},  {RAMP_RED_GREEN, 255, {0, 0, 0}},
      {RAMP_RED_GREEN, 191, {0, 63, 0}},   {RAMP_RED_GREEN, 192, {0, 63, 0}}, {RAMP_RED_GREEN, 100, {27, 0, 0}},
      {RAMP_GREY_BLUE, 100, {27, 27, 27}}, {RAMP_GREY_BLUE, 200, {0, 0, 55}}, {RAMP_GREY_BLUE, 130, {0, 0, 2}},
      {RAMP_GREY, 10, {10, 10, 10}},       {RAMP_GREY, 200, {55, 55, 55}},    {RAMP_GREY, 191, {63, 63, 63}},
  };
  // Each half of the palette rises to 63 and falls again: entry 100 is on the way down at 127 -
  // 100 = 27, entry 200 at 255 - 200 = 55, entry 130 on the way up at 130 - 128 = 2.
  for (auto c : cases) {
    load_ramp_palette(c.v);
    EXPECT_EQ(entry(c.n), c.want) << "variant " << c.v << " entry " << c.n;
  }
}

TEST(Screen, RampIntensityIsATriangle) {
  load_ramp_palette(RAMP_GREY);
  for (int n = 0; n < 256; n++) {
    // The peak 63 comes twice in each half (63 and 64, 191 and 192), and 127 and 128 are both 0.
    int k = n < 64 ? n : n < 128 ? 127 - n : n < 192 ? n - 128 : 255 - n;
    ASSERT_EQ(entry(n), (rgb{k, k, k})) << n;
  }
}
