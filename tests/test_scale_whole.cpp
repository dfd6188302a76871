// The window's CPU scaling where no column is blended (whole multiples, nearest): permuted from the row's
// colours and mixed at source width, which must give the reference's bytes wherever the rows lie.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "cpu.h"
#include "reference/reference.h"
#include "window/scale.h"

namespace {

struct whole_case {
  scaling_mode mode;
  int w, h;
};

// Where the block lies in the window's pixels: rows that start 32-byte aligned (as a window's do), an
// offset into the row (bars on the left), or a pitch that moves every row's alignment.
struct placing {
  const char *name;
  int left;        // pixels from the page's start to the block's first
  int pitch_more;  // pixels of each row past the block
};

// A page-aligned window with a guard all around the block: whatever is drawn outside it is a fault.
struct window {
  int pitch_px, left;
  size_t n;
  uint32_t *pixels;
  window(int w, int h, const placing &p) : pitch_px(w + p.left + p.pitch_more), left(p.left) {
    n = size_t(pitch_px) * (h + 2);
    pixels = static_cast<uint32_t *>(std::aligned_alloc(4096, (n * 4 + 4095) / 4096 * 4096));
    for (size_t k = 0; k < n; k++) pixels[k] = 0xA5A5A5A5u;
  }
  ~window() { std::free(pixels); }
  uint32_t *block() { return pixels + pitch_px + left; }
};

// Every byte of every channel apart, alpha included (the mix is byte by byte, alpha is no exception), and
// one with the extremes 0 and 255 side by side, where a mix that wraps or rounds shows at once.
void fill_palette(int kind, uint32_t *argb) {
  for (int i = 0; i < 256; i++)
    argb[i] = kind == 0 ? uint32_t(i) * 0x9E3779B1u : (i & 1 ? 0xFFFFFFFFu : 0u) ^ (i & 2 ? 0xFF00FF00u : 0u);
}

}  // namespace

TEST(ScaleWhole, EveryUnblendedSizeMatchesTheReferenceOnBothPathsWhereverTheRowsLie) {
  std::vector<uint8_t> pixels(64000);
  uint32_t seed = 12345;
  for (uint8_t &p : pixels) p = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
  const whole_case cases[] = {
      {SCALING_SHARP, 320, 200},     // 1x: no multiple's loop, the planned groups
      {SCALING_SHARP, 640, 400},     // 2x both ways: no blended row
      {SCALING_SHARP, 640, 480},     // 2x with blended rows
      {SCALING_SHARP, 960, 720},     // 3x: groups that straddle source pixels
      {SCALING_SHARP, 1280, 960},    // the default window
      {SCALING_SHARP, 1600, 1200},   // 5x
      {SCALING_SHARP, 1920, 1200},   // 6x, six alike rows
      {SCALING_SHARP, 2240, 1400},   // 7x
      {SCALING_SHARP, 2560, 2000},   // 8x, ten alike rows: more than are streamed together
      {SCALING_SHARP, 3840, 2160},   // 12x: past the multiples with their own loop
      {SCALING_NEAREST, 1216, 912},  // uneven runs, nothing blended
      {SCALING_NEAREST, 1281, 961},  // a width that no group of eight ends
      {SCALING_NEAREST, 333, 999},   // barely wider than the source, rows five times as tall
      {SCALING_NEAREST, 160, 100},   // a reduction: eight columns reach past eight pixels
  };
  const placing placings[] = {{"aligned", 0, 0}, {"offset", 3, 5}, {"odd pitch", 8, 1}};
  for (cpu_path path : {CPU_PORTABLE, CPU_AVX2}) {
    if (!cpu_use_path(path)) continue;
    for (int kind = 0; kind < 2; kind++) {
      uint32_t argb[256];
      fill_palette(kind, argb);
      for (const whole_case &c : cases)
        for (const placing &p : placings) {
          SCOPED_TRACE(testing::Message() << cpu_path_name(path) << ", palette " << kind << ", mode " << c.mode << ", "
                                          << c.w << "x" << c.h << ", " << p.name);
          std::vector<scale_tap> cols(c.w), rows(c.h);
          scale_axis(c.mode, 320, c.w, cols.data());
          scale_axis(c.mode, 200, c.h, rows.data());
          window want(c.w, c.h, p), got(c.w, c.h, p);
          ref_scale_frame(pixels.data(), argb, reinterpret_cast<const ref_tap *>(cols.data()), c.w,
                          reinterpret_cast<const ref_tap *>(rows.data()), c.h, want.block(), want.pitch_px * 4);
          scale_frame(pixels.data(), argb, cols.data(), c.w, rows.data(), c.h, got.block(), got.pitch_px * 4);
          for (size_t n = 0; n < want.n; n++)
            ASSERT_EQ(got.pixels[n], want.pixels[n]) << "pixel " << n % want.pitch_px << "," << n / want.pitch_px;
        }
    }
  }
  cpu_use_path(CPU_AVX2) || cpu_use_path(CPU_PORTABLE);
}

// The window keeps one array of column taps and rewrites it when the size or the mode changes: a frame
// drawn after that must follow the new taps, not what was planned for the old ones at the same width.
TEST(ScaleWhole, NewTapsInTheSameArrayAreFollowed) {
  std::vector<uint8_t> pixels(64000);
  for (int i = 0; i < 64000; i++) pixels[i] = uint8_t(i * 13 + i / 320 * 5);
  uint32_t argb[256];
  fill_palette(0, argb);
  const int w = 1216, h = 912;
  std::vector<scale_tap> cols(w), rows(h);
  scale_axis(SCALING_SHARP, 200, h, rows.data());
  const placing aligned = {"aligned", 0, 0};
  for (scaling_mode mode : {SCALING_NEAREST, SCALING_SHARP, SCALING_NEAREST, SCALING_SMOOTH, SCALING_NEAREST}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    scale_axis(mode, 320, w, cols.data());
    window want(w, h, aligned), got(w, h, aligned);
    ref_scale_frame(pixels.data(), argb, reinterpret_cast<const ref_tap *>(cols.data()), w,
                    reinterpret_cast<const ref_tap *>(rows.data()), h, want.block(), want.pitch_px * 4);
    scale_frame(pixels.data(), argb, cols.data(), w, rows.data(), h, got.block(), got.pitch_px * 4);
    ASSERT_EQ(std::memcmp(got.pixels, want.pixels, want.n * 4), 0);
  }
}
