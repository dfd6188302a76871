// The window's CPU scaling as first written, row by row and pixel by pixel: what scale_frame is held to.
#include <cstdint>
#include <cstring>

#include "reference/reference.h"

// p and q mixed with q weighing w/256, two channels at a time; p and q the same gives p exactly.
static inline uint32_t ref_mix(uint32_t p, uint32_t q, uint32_t w) {
  uint32_t rb = (((p & 0xFF00FFu) * (256 - w) + (q & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  uint32_t ag = (((p >> 8) & 0xFF00FFu) * (256 - w) + ((q >> 8) & 0xFF00FFu) * w) & 0xFF00FF00u;
  return rb | ag;
}

// One source row, scaled across: made once for all the output rows that use it. Only the columns listed
// in mixed[0..n_mixed-1] blend two pixels; the rest copy one.
static void ref_scale_row(const uint8_t *src, const uint32_t *argb, const ref_tap *cols, int out_w,
                          const uint16_t *mixed, int n_mixed, uint32_t *row) {
  uint32_t line[320];
  for (int x = 0; x < 320; x++) line[x] = argb[src[x]];
  for (int j = 0; j < out_w; j++) row[j] = line[cols[j].a];
  for (int k = 0; k < n_mixed; k++) {
    ref_tap c = cols[mixed[k]];
    row[mixed[k]] = ref_mix(line[c.a], line[c.b], c.w);
  }
}

// Two scaled rows mixed byte by byte, b weighing w/256: in 16-bit lanes, which the compiler vectorizes.
static void ref_mix_rows(const uint32_t *a, const uint32_t *b, unsigned w, int n, uint32_t *out) {
  const uint8_t *pa = reinterpret_cast<const uint8_t *>(a), *pb = reinterpret_cast<const uint8_t *>(b);
  uint8_t *po = reinterpret_cast<uint8_t *>(out);
  uint16_t wa = uint16_t(256 - w), wb = uint16_t(w);
  for (int k = 0; k < 4 * n; k++) po[k] = uint8_t(uint16_t(pa[k] * wa + pb[k] * wb) >> 8);
}

enum { REF_MAX_ROW = 16384 };

void ref_scale_frame(const uint8_t *pixels, const uint32_t *argb, const ref_tap *cols, int out_w, const ref_tap *rows,
                     int out_h, uint32_t *dst, int pitch) {
  // Output rows walk down the source rows in order, so two scaled rows are all that is ever needed.
  // (One caller only, the window's thread.)
  static uint32_t cache[2][REF_MAX_ROW];
  static uint16_t mixed[REF_MAX_ROW];
  int cached[2] = {-1, -1};
  if (out_w > REF_MAX_ROW) out_w = REF_MAX_ROW;
  int n_mixed = 0;
  for (int j = 0; j < out_w; j++)
    if (cols[j].w) mixed[n_mixed++] = uint16_t(j);
  auto scaled = [&](int y) -> const uint32_t * {
    for (int s = 0; s < 2; s++)
      if (cached[s] == y) return cache[s];
    int s = cached[0] < cached[1] ? 0 : 1;  // the row further up is not needed again
    ref_scale_row(pixels + y * 320, argb, cols, out_w, mixed, n_mixed, cache[s]);
    cached[s] = y;
    return cache[s];
  };
  for (int i = 0; i < out_h; i++) {
    uint32_t *out = reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(dst) + int64_t(i) * pitch);
    ref_tap r = rows[i];
    const uint32_t *top = scaled(r.a);
    if (!r.w) {
      std::memcpy(out, top, size_t(out_w) * 4);
      continue;
    }
    // b is a + 1 and the older slot is the one replaced, so fetching b never loses a.
    const uint32_t *bottom = scaled(r.b);
    ref_mix_rows(top, bottom, r.w, out_w, out);
  }
}
