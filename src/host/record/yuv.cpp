#include "record/yuv.h"

#include <cmath>
#include <cstring>

#include "layout/fit.h"
#include "vga.h"

yuv_plan yuv_plan_for(int w, int h) {
  yuv_plan p;
  p.w = w;
  p.h = h;
  fit_rect picture = fit_aspect(w, h, MONITOR_ASPECT_W, MONITOR_ASPECT_H);
  p.pw = picture.w & ~1;  // 4:2:0 wants even sizes and offsets
  p.ph = picture.h & ~1;
  p.x0 = ((w - p.pw) / 2) & ~1;
  p.y0 = ((h - p.ph) / 2) & ~1;
  p.cols.resize(size_t(p.pw));
  p.rows.resize(size_t(p.ph));
  p.chroma_cols.resize(size_t(p.pw / 2));
  p.chroma_rows.resize(size_t(p.ph / 2));
  scale_axis(SCALING_SHARP, VGA_WIDTH, p.pw, p.cols.data());
  scale_axis(SCALING_SHARP, VGA_HEIGHT, p.ph, p.rows.data());
  scale_axis(SCALING_SHARP, VGA_WIDTH, p.pw / 2, p.chroma_cols.data());
  scale_axis(SCALING_SHARP, VGA_HEIGHT, p.ph / 2, p.chroma_rows.data());
  return p;
}

size_t yuv_frame_bytes(const yuv_plan &plan) { return size_t(plan.w) * size_t(plan.h) * 3 / 2; }

// Values are kept 64 times their 8-bit level until the last rounding: the scaling's two mixes add eight
// bits each, and the sum of all stays below 2^32.
enum { LEVEL_SHIFT = 6 };

// Each of the 320 levels n times over at out: as 16- or 32-bit stores for the sizes recordings mostly have.
static void repeat_columns(const uint8_t *levels, int n, uint8_t *out) {
  if (n == 4) {
    for (int i = 0; i < VGA_WIDTH; i++) {
      const uint32_t four = levels[i] * 0x01010101u;
      std::memcpy(out + 4 * i, &four, 4);
    }
  } else if (n == 2) {
    for (int i = 0; i < VGA_WIDTH; i++) {
      const uint16_t two = uint16_t(levels[i] * 0x0101u);
      std::memcpy(out + 2 * i, &two, 2);
    }
  } else {
    for (int i = 0; i < VGA_WIDTH; i++) std::memset(out + i * n, levels[i], size_t(n));
  }
}

// One plane of the picture: src (320x200, LEVEL_SHIFT up) mixed by the rows' then the columns' taps into
// the pw x ph block at out, pitch bytes a row.
static void scale_plane(const uint16_t *src, const std::vector<scale_tap> &cols, const std::vector<scale_tap> &rows,
                        uint8_t *out, int pitch) {
  // The columns of a whole multiple of 320 (1280 wide, the default) are each source column repeated.
  int n_times = int(cols.size()) % VGA_WIDTH == 0 ? int(cols.size()) / VGA_WIDTH : 0;
  for (size_t c = 0; n_times && c < cols.size(); c++)
    if (cols[c].w || cols[c].a != c / size_t(n_times)) n_times = 0;
  uint32_t mixed[VGA_WIDTH];
  const uint32_t half = 1u << (LEVEL_SHIFT + 15), half_row = 1u << (LEVEL_SHIFT + 7);
  for (size_t r = 0; r < rows.size(); r++) {
    const scale_tap t = rows[r];
    const uint16_t *a = src + size_t(t.a) * VGA_WIDTH, *b = src + size_t(t.b) * VGA_WIDTH;
    for (int i = 0; i < VGA_WIDTH; i++) mixed[i] = uint32_t(a[i]) * (256u - t.w) + uint32_t(b[i]) * t.w;
    uint8_t *line = out + r * size_t(pitch);
    if (n_times) {
      // Every column the nearest step alone: each source column n times over.
      uint8_t levels[VGA_WIDTH];
      for (int i = 0; i < VGA_WIDTH; i++) levels[i] = uint8_t((mixed[i] + half_row) >> (LEVEL_SHIFT + 8));
      repeat_columns(levels, n_times, line);
      continue;
    }
    for (size_t c = 0; c < cols.size(); c++) {
      const scale_tap k = cols[c];
      // Most columns take one source column alone (the nearest step), and a blend of one with itself is it.
      line[c] = k.w ? uint8_t((mixed[k.a] * (256u - k.w) + mixed[k.b] * k.w + half) >> (LEVEL_SHIFT + 16))
                    : uint8_t((mixed[k.a] + half_row) >> (LEVEL_SHIFT + 8));
    }
  }
}

void yuv_frame(const yuv_plan &plan, const uint8_t *pixels, const uint8_t *dac, uint8_t *out) {
  // Each palette entry's BT.709 luma and chroma at limited range (16..235, 16..240), from its 8-bit RGB.
  uint16_t colour[3][256];
  for (int n = 0; n < 256; n++) {
    const double r = dac_to_8bit(dac[3 * n]), g = dac_to_8bit(dac[3 * n + 1]), b = dac_to_8bit(dac[3 * n + 2]);
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double level[3] = {16.0 + y * (219.0 / 255.0), 128.0 + (b - y) / 1.8556 * (224.0 / 255.0),
                             128.0 + (r - y) / 1.5748 * (224.0 / 255.0)};
    for (int c = 0; c < 3; c++) colour[c][n] = uint16_t(std::lround(level[c] * (1 << LEVEL_SHIFT)));
  }
  static uint16_t plane[VGA_PIXELS];
  const size_t luma = size_t(plan.w) * size_t(plan.h), chroma = luma / 4;
  // Black around the picture: Y 16, U and V 128.
  std::memset(out, 16, luma);
  std::memset(out + luma, 128, 2 * chroma);
  const int cw = plan.w / 2;
  for (int c = 0; c < 3; c++) {
    for (int i = 0; i < VGA_PIXELS; i++) plane[i] = colour[c][pixels[i]];
    if (c == 0)
      scale_plane(plane, plan.cols, plan.rows, out + size_t(plan.y0) * size_t(plan.w) + size_t(plan.x0), plan.w);
    else
      scale_plane(plane, plan.chroma_cols, plan.chroma_rows,
                  out + luma + size_t(c - 1) * chroma + size_t(plan.y0 / 2) * size_t(cw) + size_t(plan.x0 / 2), cw);
  }
}
