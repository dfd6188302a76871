// The window's CPU scaling, pixel for pixel against the straightforward version in reference/: every mode at
// sizes in between and beyond, and where no column is blended (whole multiples, nearest: permuted from the
// row's colours and mixed at source width) wherever the rows lie, on every path the processor runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "cpu.h"
#include "reference/reference.h"
#include "layout/scale.h"

namespace {

// Draws one indexed picture through scale_frame and ref_scale_frame and requires identical output
// on each CPU path that can be selected. Both take the same scale_axis taps, so this compares the
// drawing, not the taps. The casts need scale_tap and ref_tap to keep the same field layout, not
// just the same size.
static_assert(sizeof(scale_tap) == sizeof(ref_tap), "the reference reads the same taps");

struct size_case {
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

// Every byte of every channel apart, alpha included (the mix is byte by byte, alpha is no exception); the
// extremes 0 and 255 side by side, where a mix that wraps or rounds shows at once; and opaque colours, as a
// palette is.
enum { PALETTE_APART, PALETTE_EXTREMES, PALETTE_OPAQUE };
void fill_palette(int kind, uint32_t *argb) {
  for (int i = 0; i < 256; i++)
    argb[i] = kind == PALETTE_APART      ? uint32_t(i) * 0x9E3779B1u
              : kind == PALETTE_EXTREMES ? (i & 1 ? 0xFFFFFFFFu : 0u) ^ (i & 2 ? 0xFF00FF00u : 0u)
                                         : 0xFF000000u | uint32_t(i * 0x9E3779B1u >> 8);
}

// One scaling to check: a size in a mode, placed so, through a palette.
struct scale_case {
  size_case size;
  placing place;
  int palette;
};

// Every mode at the window's sizes (whole multiples, sizes in between, the smallest, wider than any multiple
// of 8 fits), each row a few pixels past the block; and the unblended sizes wherever the rows lie, through
// both kinds of palette that find a wrong mix.
std::vector<scale_case> scale_cases(void) {
  const int sizes[][2] = {{1280, 960}, {1440, 1080}, {747, 560},   {160, 100},
                          {320, 200},  {641, 401},   {3840, 2160}, {1281, 961}};
  const size_case unblended[] = {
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
  std::vector<scale_case> cases;
  for (scaling_mode mode : {SCALING_SHARP, SCALING_NEAREST, SCALING_SMOOTH})
    for (const auto &s : sizes) cases.push_back({{mode, s[0], s[1]}, {"pitch past the block", 0, 3}, PALETTE_OPAQUE});
  for (int palette : {PALETTE_APART, PALETTE_EXTREMES})
    for (const size_case &c : unblended)
      for (const placing &p : placings) cases.push_back({c, p, palette});
  return cases;
}

}  // namespace

TEST(Scale, EveryCaseMatchesTheReferenceOnEveryPath) {
  std::vector<uint8_t> pixels(64000);
  uint32_t seed = 12345;
  for (uint8_t &p : pixels) p = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
  const std::vector<scale_case> cases = scale_cases();
  for (cpu_path path : {CPU_PORTABLE, CPU_AVX2}) {
    if (!cpu_use_path(path)) continue;
    for (const scale_case &c : cases) {
      const size_case &s = c.size;
      SCOPED_TRACE(testing::Message() << cpu_path_name(path) << ", palette " << c.palette << ", mode " << s.mode
                                      << ", " << s.w << "x" << s.h << ", " << c.place.name);
      uint32_t argb[256];
      fill_palette(c.palette, argb);
      std::vector<scale_tap> cols(s.w), rows(s.h);
      scale_axis(s.mode, 320, s.w, cols.data());
      scale_axis(s.mode, 200, s.h, rows.data());
      window want(s.w, s.h, c.place), got(s.w, s.h, c.place);
      ref_scale_frame(pixels.data(), argb, reinterpret_cast<const ref_tap *>(cols.data()), s.w,
                      reinterpret_cast<const ref_tap *>(rows.data()), s.h, want.block(), want.pitch_px * 4);
      scale_frame(pixels.data(), argb, cols.data(), s.w, rows.data(), s.h, got.block(), got.pitch_px * 4);
      for (size_t n = 0; n < want.n; n++)
        ASSERT_EQ(got.pixels[n], want.pixels[n]) << "pixel " << n % want.pitch_px << "," << n / want.pitch_px;
    }
  }
  cpu_use_path(CPU_AVX2) || cpu_use_path(CPU_PORTABLE);
}

// The window keeps one array of column taps and rewrites it when the size or the mode changes: a frame
// drawn after that must follow the new taps, not what was planned for the old ones at the same width.
TEST(Scale, NewTapsInTheSameArrayAreFollowed) {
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
