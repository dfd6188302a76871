// The window's CPU scaling, pixel for pixel against the straightforward version in reference/.
#include <gtest/gtest.h>

#include <vector>

#include "cpu.h"
#include "reference/reference.h"
#include "window/scale.h"

static_assert(sizeof(scale_tap) == sizeof(ref_tap), "the reference reads the same taps");

TEST(ScaleReference, EveryModeAndSizeMatchesTheReferenceOnEveryPath) {
  std::vector<uint8_t> pixels(64000);
  for (int i = 0; i < 64000; i++) pixels[i] = uint8_t(i * 151 + i / 320 * 7);
  uint32_t argb[256];
  for (int i = 0; i < 256; i++) argb[i] = 0xFF000000u | uint32_t(i * 0x9E3779B1u >> 8);
  // Whole multiples, sizes in between, the window's smallest, and wider than any multiple of 8 fits.
  const int sizes[][2] = {{1280, 960}, {1440, 1080}, {747, 560},   {160, 100},
                          {320, 200},  {641, 401},   {3840, 2160}, {1281, 961}};
  for (cpu_path path : {CPU_PORTABLE, CPU_AVX2}) {
    if (!cpu_use_path(path)) continue;
    for (scaling_mode mode : {SCALING_SHARP, SCALING_NEAREST, SCALING_SMOOTH})
      for (const auto &s : sizes) {
        const int w = s[0], h = s[1], pitch_px = w + 3;
        SCOPED_TRACE(testing::Message() << cpu_path_name(path) << ", mode " << mode << ", " << w << "x" << h);
        std::vector<scale_tap> cols(w), rows(h);
        scale_axis(mode, 320, w, cols.data());
        scale_axis(mode, 200, h, rows.data());
        std::vector<uint32_t> want(size_t(pitch_px) * h, 0x5A5A5A5Au), got(want);
        ref_scale_frame(pixels.data(), argb, reinterpret_cast<const ref_tap *>(cols.data()), w,
                        reinterpret_cast<const ref_tap *>(rows.data()), h, want.data(), pitch_px * 4);
        scale_frame(pixels.data(), argb, cols.data(), w, rows.data(), h, got.data(), pitch_px * 4);
        for (size_t n = 0; n < want.size(); n++)
          ASSERT_EQ(got[n], want[n]) << "pixel " << n % pitch_px << "," << n / pitch_px;
      }
  }
  cpu_use_path(CPU_AVX2) || cpu_use_path(CPU_PORTABLE);
}
