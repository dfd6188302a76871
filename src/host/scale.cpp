#include "scale.h"

#include <cmath>
#include <cstring>

#include "cpu.h"
#include "vga.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

void scale_axis(scaling_mode mode, int src, int out, scale_tap *taps) {
  if (mode == SCALING_NEAREST) {
    for (int j = 0; j < out; j++) {
      int a = int((int64_t(j) * 2 + 1) * src / (int64_t(out) * 2));
      taps[j] = {uint16_t(a), uint16_t(a), 0};
    }
    return;
  }
  // The same sampling as a GPU's linear filter of an m-times nearest enlargement, clamped at the edges.
  int m = mode == SCALING_SHARP && out / src > 1 ? out / src : 1;
  int inner = src * m;
  for (int j = 0; j < out; j++) {
    double u = (j + 0.5) * inner / out - 0.5;
    double t = std::floor(u);
    int t0 = int(t);
    int w = int(std::lround((u - t) * 256.0));
    if (t0 < 0) {
      t0 = 0;
      w = 0;
    }
    if (t0 >= inner - 1) {
      t0 = inner - 1;
      w = 0;
    }
    if (w == 256) {
      t0++;
      w = 0;
    }
    int a = t0 / m, b = (t0 + 1 < inner ? t0 + 1 : t0) / m;
    if (a == b) w = 0;
    taps[j] = {uint16_t(a), uint16_t(w ? b : a), uint16_t(w)};
  }
}

// p and q mixed with q weighing w/256, two channels at a time; p and q the same gives p exactly.
static inline uint32_t mix(uint32_t p, uint32_t q, uint32_t w) {
  uint32_t rb = (((p & 0xFF00FFu) * (256 - w) + (q & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  uint32_t ag = (((p >> 8) & 0xFF00FFu) * (256 - w) + ((q >> 8) & 0xFF00FFu) * w) & 0xFF00FF00u;
  return rb | ag;
}

enum { MAX_ROW = 16384, RUN_SLACK = 4 };

// One source row, scaled across: made once for all the output rows that use it. Output columns come in
// runs of one source pixel's colour (run_start[x] up to run_start[x + 1]), filled four at a time, the
// excess covered by the next run (or falling into the row's slack); then the columns listed in
// mixed[0..n_mixed-1] get their blend of two pixels.
static void scale_row(const uint8_t *src, const uint32_t *argb, const scale_tap *cols, const int *run_start,
                      const uint16_t *mixed, int n_mixed, uint32_t *row) {
  for (int x = 0; x < VGA_WIDTH; x++) {
    const uint32_t colour = argb[src[x]];
    int j = run_start[x];
    const int end = run_start[x + 1];
#if defined(__x86_64__)
    const __m128i four = _mm_set1_epi32(int(colour));
    do {
      _mm_storeu_si128(reinterpret_cast<__m128i *>(row + j), four);
      j += 4;
    } while (j < end);
#else
    for (; j < end; j++) row[j] = colour;
#endif
  }
  for (int k = 0; k < n_mixed; k++) {
    scale_tap c = cols[mixed[k]];
    row[mixed[k]] = mix(argb[src[c.a]], argb[src[c.b]], c.w);
  }
}

#if defined(__x86_64__)
// The same sums, 32 bytes a step in 16-bit lanes; none exceeds 255 * 256, so none wraps.
__attribute__((target("avx2"))) static void mix_rows_avx2(const uint32_t *a, const uint32_t *b, unsigned w, int n,
                                                          uint32_t *out) {
  const __m256i wa = _mm256_set1_epi16(int16_t(256 - w)), wb = _mm256_set1_epi16(int16_t(w));
  const __m256i zero = _mm256_setzero_si256();
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m256i pa = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + k));
    const __m256i pb = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + k));
    const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(pa, zero), wa),
                                        _mm256_mullo_epi16(_mm256_unpacklo_epi8(pb, zero), wb));
    const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(pa, zero), wa),
                                        _mm256_mullo_epi16(_mm256_unpackhi_epi8(pb, zero), wb));
    const __m256i mixed = _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + k), mixed);
  }
  for (; k < n; k++) out[k] = mix(a[k], b[k], w);
}
#endif

// Two scaled rows mixed byte by byte, b weighing w/256: in 16-bit lanes, which the compiler vectorizes.
static void mix_rows(const uint32_t *a, const uint32_t *b, unsigned w, int n, uint32_t *out) {
#if defined(__x86_64__)
  if (cpu_vector_path() == CPU_AVX2) return mix_rows_avx2(a, b, w, n, out);
#endif
  const uint8_t *pa = reinterpret_cast<const uint8_t *>(a), *pb = reinterpret_cast<const uint8_t *>(b);
  uint8_t *po = reinterpret_cast<uint8_t *>(out);
  uint16_t wa = uint16_t(256 - w), wb = uint16_t(w);
  for (int k = 0; k < 4 * n; k++) po[k] = uint8_t(uint16_t(pa[k] * wa + pb[k] * wb) >> 8);
}

void scale_frame(const uint8_t *pixels, const uint32_t *argb, const scale_tap *cols, int out_w, const scale_tap *rows,
                 int out_h, uint32_t *dst, int pitch) {
  // Output rows walk down the source rows in order, so two scaled rows are all that is ever needed; the
  // rows between blended ones repeat the row above and are copies. (One caller only, the window's thread.)
  static uint32_t cache[2][MAX_ROW + RUN_SLACK];
  static uint16_t mixed[MAX_ROW];
  static int run_start[VGA_WIDTH + 1];
  int cached[2] = {-1, -1};
  if (out_w > MAX_ROW) out_w = MAX_ROW;
  int n_mixed = 0;
  for (int j = 0; j < out_w; j++)
    if (cols[j].w) mixed[n_mixed++] = uint16_t(j);
  // The columns' a never decrease: source pixel x starts at the first column whose a reaches it.
  for (int x = 0, j = 0; x <= VGA_WIDTH; x++) {
    while (j < out_w && cols[j].a < x) j++;
    run_start[x] = j;
  }
  auto scaled = [&](int y) -> const uint32_t * {
    for (int s = 0; s < 2; s++)
      if (cached[s] == y) return cache[s];
    int s = cached[0] < cached[1] ? 0 : 1;  // the row further up is not needed again
    scale_row(pixels + y * VGA_WIDTH, argb, cols, run_start, mixed, n_mixed, cache[s]);
    cached[s] = y;
    return cache[s];
  };
  for (int i = 0; i < out_h; i++) {
    uint32_t *out = reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(dst) + int64_t(i) * pitch);
    scale_tap r = rows[i];
    const uint32_t *top = scaled(r.a);
    if (!r.w) {
      std::memcpy(out, top, size_t(out_w) * 4);
      continue;
    }
    // b is a + 1 and the older slot is the one replaced, so fetching b never loses a.
    const uint32_t *bottom = scaled(r.b);
    mix_rows(top, bottom, r.w, out_w, out);
  }
}
