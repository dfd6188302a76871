#include "layout/scale.h"

#include <array>
#include <cmath>
#include <cstring>
#include <utility>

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

enum { MAX_ROW = 16384, RUN_SLACK = 8 };

// One source row, scaled across: made once for all the output rows that use it. Output columns come in
// runs of one source pixel's colour (run_start[x] up to run_start[x + 1]), filled four at a time, the
// excess covered by the next run (or falling into the row's slack); then the columns listed in
// mixed[0..n_mixed-1] get their blend of two pixels (source pixels mix_a and mix_b, b weighing mix_w).
struct mixed_columns {
  const uint16_t *cols;
  const int32_t *a, *b;
  const uint32_t *w;
  int n;
};

static void scale_row(const uint8_t *src, const uint32_t *argb, const int *run_start, const mixed_columns &mixed,
                      uint32_t *row);
#if defined(__x86_64__)
// The window's pixels are written once a frame and read next by the window system, never by this thread:
// they go around the cache (non-temporal stores, from the first 32-byte boundary on), which spares the
// reads of lines about to be overwritten and keeps the cache for the rows being made.
template <typename Pixels>
__attribute__((target("avx2"), always_inline)) static inline void stream_row(uint32_t *out, int n, Pixels pixels) {
  int k = 0;
  for (; k < n && (reinterpret_cast<uintptr_t>(out + k) & 31); k++) out[k] = pixels.one(k);
  for (; k + 8 <= n; k += 8) _mm256_stream_si256(reinterpret_cast<__m256i *>(out + k), pixels.eight(k));
  for (; k < n; k++) out[k] = pixels.one(k);
}

// The same sums, 32 bytes a step, by one multiply-add of each byte pair: with a and b taken as signed
// (less 128), a * (256 - w) + b * w less 128 * 256 lies in [-32768, 32512], a 16-bit lane without
// saturation, and adding the 128 back after the shift is flipping the top bit of the byte. Row weights
// lie in 1..255 (a weight of 0 is a copy), so both fit the multiply-add's unsigned bytes.
struct mixed_pixels {
  const uint32_t *a, *b;
  unsigned w;
  __m256i weights, flip;  // (256 - w, w) in every 16-bit lane; 0x80 in every byte
  uint32_t one(int k) const { return mix(a[k], b[k], w); }
  __attribute__((target("avx2"))) __m256i eight(int k) const {
    const __m256i pa = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + k)), flip);
    const __m256i pb = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + k)), flip);
    const __m256i lo = _mm256_maddubs_epi16(weights, _mm256_unpacklo_epi8(pa, pb));
    const __m256i hi = _mm256_maddubs_epi16(weights, _mm256_unpackhi_epi8(pa, pb));
    return _mm256_xor_si256(_mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8)), flip);
  }
};
__attribute__((target("avx2"))) static mixed_pixels mixing(const uint32_t *a, const uint32_t *b, unsigned w) {
  return mixed_pixels{a, b, w, _mm256_set1_epi16(int16_t(w << 8 | (256 - w))), _mm256_set1_epi8(int8_t(0x80))};
}

struct copied_pixels {
  const uint32_t *a;
  uint32_t one(int k) const { return a[k]; }
  __attribute__((target("avx2"))) __m256i eight(int k) const {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + k));
  }
};

__attribute__((target("avx2"))) static void mix_rows_avx2(const uint32_t *a, const uint32_t *b, unsigned w, int n,
                                                          uint32_t *out) {
  stream_row(out, n, mixing(a, b, w));
}

// Most of a frame's rows are copies: four vectors a step, so that the loop's own count and test do not
// outnumber the loads and stores.
__attribute__((target("avx2"))) static void copy_row_avx2(const uint32_t *a, int n, uint32_t *out) {
  int k = 0;
  for (; k < n && (reinterpret_cast<uintptr_t>(out + k) & 31); k++) out[k] = a[k];
  for (; k + 32 <= n; k += 32) {
    const __m256i p0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + k));
    const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + k + 8));
    const __m256i p2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + k + 16));
    const __m256i p3 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + k + 24));
    _mm256_stream_si256(reinterpret_cast<__m256i *>(out + k), p0);
    _mm256_stream_si256(reinterpret_cast<__m256i *>(out + k + 8), p1);
    _mm256_stream_si256(reinterpret_cast<__m256i *>(out + k + 16), p2);
    _mm256_stream_si256(reinterpret_cast<__m256i *>(out + k + 24), p3);
  }
  stream_row(out + k, n - k, copied_pixels{a + k});
}

// The mixed columns of a row eight at a time: both colours gathered from the row's 320, mixed as mix()
// does in 32-bit lanes, then stored one by one (they lie apart).
__attribute__((target("avx2"))) static void mix_columns_avx2(const uint32_t *colour, const int32_t *mix_a,
                                                             const int32_t *mix_b, const uint32_t *mix_w,
                                                             const uint16_t *mixed, int n_mixed, uint32_t *row) {
  const __m256i low = _mm256_set1_epi32(0xFF00FF), high = _mm256_set1_epi32(int(0xFF00FF00u));
  const __m256i whole = _mm256_set1_epi32(256);
  for (int k = 0; k < n_mixed; k += 8) {
    const __m256i p = _mm256_i32gather_epi32(reinterpret_cast<const int *>(colour),
                                             _mm256_loadu_si256(reinterpret_cast<const __m256i *>(mix_a + k)), 4);
    const __m256i q = _mm256_i32gather_epi32(reinterpret_cast<const int *>(colour),
                                             _mm256_loadu_si256(reinterpret_cast<const __m256i *>(mix_b + k)), 4);
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(mix_w + k));
    const __m256i v = _mm256_sub_epi32(whole, w);
    const __m256i rb =
        _mm256_and_si256(_mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(p, low), v),
                                                            _mm256_mullo_epi32(_mm256_and_si256(q, low), w)),
                                           8),
                         low);
    const __m256i ag =
        _mm256_and_si256(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(p, 8), low), v),
                                          _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(q, 8), low), w)),
                         high);
    alignas(32) uint32_t got[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(got), _mm256_or_si256(rb, ag));
    const int n = n_mixed - k < 8 ? n_mixed - k : 8;
    for (int i = 0; i < n; i++) row[mixed[k + i]] = got[i];
  }
}
#endif

#if defined(__x86_64__)
// Where every eight output columns take their pixels from at most eight neighbours (any enlargement), a
// row is made eight columns a step: the neighbours loaded at once, each column's two picked out by a
// permutation, and mixed as mix_rows_avx2 does with per-column weights (0 gives the first pixel exactly).
struct column_group {
  __m256i a, b;           // the columns' two pixels, as offsets from the group's first pixel
  __m256i w_low, w_high;  // b's weights in the 16-bit lanes unpacklo_epi8 and unpackhi_epi8 give
};
static column_group groups[MAX_ROW / 8];
static int group_base[MAX_ROW / 8];

// False if some eight columns reach further than eight pixels.
__attribute__((target("avx2"))) static bool plan_column_groups(const scale_tap *cols, int out_w) {
  for (int g = 0; g * 8 < out_w; g++) {
    alignas(32) int32_t a[8], b[8];
    alignas(32) uint16_t low[16], high[16];
    const int base = cols[8 * g].a;
    for (int i = 0; i < 8; i++) {
      const scale_tap t = cols[8 * g + i < out_w ? 8 * g + i : out_w - 1];
      if (t.a < base || t.b < base || t.a - base > 7 || t.b - base > 7) return false;
      a[i] = t.a - base;
      b[i] = t.b - base;
      // Within each 128-bit half, unpacklo takes its pixels 0 and 1 (of four), unpackhi 2 and 3.
      const int half = i / 4, k = i % 4;
      uint16_t *lanes = k < 2 ? low : high;
      for (int c = 0; c < 4; c++) lanes[8 * half + 4 * (k % 2) + c] = t.w;
    }
    groups[g].a = _mm256_load_si256(reinterpret_cast<const __m256i *>(a));
    groups[g].b = _mm256_load_si256(reinterpret_cast<const __m256i *>(b));
    groups[g].w_low = _mm256_load_si256(reinterpret_cast<const __m256i *>(low));
    groups[g].w_high = _mm256_load_si256(reinterpret_cast<const __m256i *>(high));
    group_base[g] = base;
  }
  return true;
}

__attribute__((target("avx2"))) static void scale_row_grouped(const uint8_t *src, const uint32_t *argb, int out_w,
                                                              uint32_t *row) {
  uint32_t colour[VGA_WIDTH + 8];
  for (int x = 0; x < VGA_WIDTH; x++) colour[x] = argb[src[x]];
  for (int x = VGA_WIDTH; x < VGA_WIDTH + 8; x++) colour[x] = colour[VGA_WIDTH - 1];
  const __m256i zero = _mm256_setzero_si256(), whole = _mm256_set1_epi16(256);
  for (int g = 0; g * 8 < out_w; g++) {
    const column_group &c = groups[g];
    const __m256i near = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(colour + group_base[g]));
    const __m256i pa = _mm256_permutevar8x32_epi32(near, c.a), pb = _mm256_permutevar8x32_epi32(near, c.b);
    const __m256i lo =
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(pa, zero), _mm256_sub_epi16(whole, c.w_low)),
                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(pb, zero), c.w_low));
    const __m256i hi =
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(pa, zero), _mm256_sub_epi16(whole, c.w_high)),
                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(pb, zero), c.w_high));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(row + 8 * g),
                        _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8)));
  }
}
#endif

#if defined(__x86_64__)
// Where no column is blended (whole multiples, nearest), every output column is one source pixel's colour,
// and eight neighbouring columns never reach past eight neighbouring pixels: a row is eight columns a
// permutation, from the row's 320 colours. A blended row is mixed at source width first, where it has a
// quarter of the pixels or fewer: with scaled_a[j] = colour_a[x(j)] the byte-wise mix of the scaled rows
// is the scaled mix of the colours, bit for bit.
//
// The groups start at column `lead`, where a row of the window reaches a 32-byte boundary, so that rows
// are permuted straight into the window with aligned non-temporal stores, never through a cache row;
// the columns before the first group and after the last are done one by one (at most seven each). A
// source row's copies are streamed together from the same registers.
enum { COLOUR_ROW = VGA_WIDTH + 8 };  // the row's colours and a pad past the last: loads of eight never leave it
enum { MIN_MULTIPLE = 2, MAX_MULTIPLE = 8 };  // the whole multiples with a loop of their own
struct expansion {
  int out_w, lead, n_groups;
  int n_loose;
  uint16_t loose_col[16], loose_src[16];
  int multiple;  // m where column j shows pixel j / m, rows start aligned and m is one with its own loop; or 0
};
static expansion expand;
static __m256i expand_idx[MAX_ROW / 8];
static int32_t expand_base[MAX_ROW / 8];

// False if some eight columns are blended or reach further than eight pixels (a reduction).
__attribute__((target("avx2"))) static bool plan_expansion(const scale_tap *cols, int out_w, int lead) {
  if (lead > out_w) lead = out_w;
  expand.out_w = out_w;
  expand.lead = lead;
  expand.n_groups = (out_w - lead) / 8;
  expand.n_loose = 0;
  for (int j = 0; j < out_w; j++) {
    if (cols[j].w) return false;
    if (j < lead || j >= lead + 8 * expand.n_groups) {
      expand.loose_col[expand.n_loose] = uint16_t(j);
      expand.loose_src[expand.n_loose++] = cols[j].a;
    }
  }
  for (int g = 0; g < expand.n_groups; g++) {
    const scale_tap *c = cols + lead + 8 * g;
    alignas(32) int32_t idx[8];
    for (int i = 0; i < 8; i++) {
      if (c[i].a < c[0].a || c[i].a - c[0].a > 7) return false;
      idx[i] = c[i].a - c[0].a;
    }
    expand_idx[g] = _mm256_load_si256(reinterpret_cast<const __m256i *>(idx));
    expand_base[g] = c[0].a;
  }
  const int m = out_w / VGA_WIDTH;
  expand.multiple = 0;
  if (lead == 0 && out_w == m * VGA_WIDTH && m >= MIN_MULTIPLE && m <= MAX_MULTIPLE) {
    expand.multiple = m;
    for (int j = 0; j < out_w; j++)
      if (cols[j].a != j / m) expand.multiple = 0;
  }
  return true;
}

// The 320 colours of a source row, eight indices looked up at once.
__attribute__((target("avx2"))) static void look_up_row_avx2(const uint8_t *src, const uint32_t *argb,
                                                             uint32_t *colour) {
  for (int x = 0; x < VGA_WIDTH; x += 8) {
    const __m256i idx = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(src + x)));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(colour + x),
                        _mm256_i32gather_epi32(reinterpret_cast<const int *>(argb), idx, 4));
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i *>(colour + VGA_WIDTH), _mm256_set1_epi32(int(colour[VGA_WIDTH - 1])));
}

__attribute__((target("avx2"), always_inline)) static inline __m256i expand_group(const uint32_t *colour, int g) {
  return _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(colour + expand_base[g])),
                                     expand_idx[g]);
}

// A row of colours spread over the output columns, into the cache.
__attribute__((target("avx2"))) static void expand_row_avx2(const uint32_t *colour, uint32_t *out) {
  uint32_t *o = out + expand.lead;
  for (int g = 0; g < expand.n_groups; g++)
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(o + 8 * g), expand_group(colour, g));
  for (int k = 0; k < expand.n_loose; k++) out[expand.loose_col[k]] = colour[expand.loose_src[k]];
}

// The same spread streamed straight into K rows of the window that show it alike (a source row's copies):
// each eight columns permuted once and stored K times, two groups a step so that every row gets whole
// 64-byte lines in turn. The groups of every row start 32-byte aligned.
template <int K>
__attribute__((target("avx2"))) static void stream_rows_avx2(const uint32_t *colour, uint32_t *out,
                                                             ptrdiff_t pitch_px) {
  // Locals, not the plan's globals: the compiler cannot tell the window's pixels from them and would read
  // them again after every store.
  const __m256i *idx = expand_idx;
  const int32_t *base = expand_base;
  const int n_groups = expand.n_groups;
  char *o[K];
  for (int r = 0; r < K; r++) o[r] = reinterpret_cast<char *>(out + r * pitch_px + expand.lead);
  ptrdiff_t at = 0;  // bytes into each row's groups
  int g = 0;
  for (; g + 2 <= n_groups; g += 2, at += 64) {
    const __m256i v0 =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(colour + base[g])), idx[g]);
    const __m256i v1 = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(colour + base[g + 1])), idx[g + 1]);
    for (int r = 0; r < K; r++) {
      _mm256_stream_si256(reinterpret_cast<__m256i *>(o[r] + at), v0);
      _mm256_stream_si256(reinterpret_cast<__m256i *>(o[r] + at + 32), v1);
    }
  }
  if (g < n_groups) {
    const __m256i v = expand_group(colour, g);
    for (int r = 0; r < K; r++) _mm256_stream_si256(reinterpret_cast<__m256i *>(o[r] + at), v);
  }
  for (int r = 0; r < K; r++)
    for (int k = 0; k < expand.n_loose; k++) out[r * pitch_px + expand.loose_col[k]] = colour[expand.loose_src[k]];
}

// Two rows of colours mixed as mix_rows_avx2 mixes scaled rows, pad included.
__attribute__((target("avx2"))) static void mix_colours_avx2(const uint32_t *a, const uint32_t *b, unsigned w,
                                                             uint32_t *out) {
  const mixed_pixels m = mixing(a, b, w);
  for (int k = 0; k < COLOUR_ROW; k += 8) _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + k), m.eight(k));
}

// A whole multiple M: every eight source pixels, one load, make M groups by the same M permutations
// (group p's column i shows pixel (8p + i) / M of the eight), kept in registers for the whole row; each
// of the K rows then gets its 32 M bytes in one go.
template <int M, int K, typename Pixels>
__attribute__((target("avx2"), always_inline)) static inline void stream_multiple(Pixels pixels, uint32_t *out,
                                                                                  ptrdiff_t pitch_px) {
  __m256i idx[M];
  for (int p = 0; p < M; p++) {
    alignas(32) int32_t lanes[8];
    for (int i = 0; i < 8; i++) lanes[i] = (8 * p + i) / M;
    idx[p] = _mm256_load_si256(reinterpret_cast<const __m256i *>(lanes));
  }
  // One pointer walks the first row, the others are at fixed distances from it: a register each, where
  // a pointer for every row and group would not fit the registers.
  ptrdiff_t down[K];
  for (int r = 0; r < K; r++) down[r] = r * pitch_px * 4;
  char *at = reinterpret_cast<char *>(out);
  for (int x = 0; x < VGA_WIDTH; x += 8, at += 32 * M) {
    const __m256i eight = pixels.eight(x);
    __m256i v[M];
    for (int p = 0; p < M; p++) v[p] = _mm256_permutevar8x32_epi32(eight, idx[p]);
    for (int r = 0; r < K; r++)
      for (int p = 0; p < M; p++) _mm256_stream_si256(reinterpret_cast<__m256i *>(at + down[r] + 32 * p), v[p]);
  }
}

template <int M, int K>
__attribute__((target("avx2"))) static void stream_multiple_avx2(const uint32_t *colour, uint32_t *out,
                                                                 ptrdiff_t pitch_px) {
  stream_multiple<M, K>(copied_pixels{colour}, out, pitch_px);
}

// A blended row of a whole multiple: each eight colours mixed in registers and spread from there.
template <int M>
__attribute__((target("avx2"))) static void stream_multiple_mixed_avx2(const uint32_t *a, const uint32_t *b, unsigned w,
                                                                       uint32_t *out) {
  stream_multiple<M, 1>(mixing(a, b, w), out, 0);
}
typedef void stream_mixed_fn(const uint32_t *a, const uint32_t *b, unsigned w, uint32_t *out);
template <int... M>
static constexpr std::array<stream_mixed_fn *, sizeof...(M)> make_mixed_table(std::integer_sequence<int, M...>) {
  return {stream_multiple_mixed_avx2<M + MIN_MULTIPLE>...};
}
static const auto stream_mixed_table =
    make_mixed_table(std::make_integer_sequence<int, MAX_MULTIPLE - MIN_MULTIPLE + 1>());

enum { MAX_ALIKE = 8 };  // rows streamed together from the same registers, a row pointer each
typedef void stream_fn(const uint32_t *colour, uint32_t *out, ptrdiff_t pitch_px);

template <int M, int... K>
static constexpr void fill_stream_table(stream_fn **row, std::integer_sequence<int, K...>) {
  if constexpr (M)
    ((row[K] = stream_multiple_avx2<M, K + 1>), ...);
  else
    ((row[K] = stream_rows_avx2<K + 1>), ...);
}
template <int... M>
static constexpr auto make_stream_table(std::integer_sequence<int, M...>) {
  std::array<std::array<stream_fn *, MAX_ALIKE>, sizeof...(M) + 1> t{};
  fill_stream_table<0>(t[0].data(), std::make_integer_sequence<int, MAX_ALIKE>());
  ((fill_stream_table<M + MIN_MULTIPLE>(t[M + 1].data(), std::make_integer_sequence<int, MAX_ALIKE>())), ...);
  return t;
}
// [0] the planned groups, [m - MIN_MULTIPLE + 1] a whole multiple m; then K - 1 rows alike.
static const auto stream_table = make_stream_table(std::make_integer_sequence<int, MAX_MULTIPLE - MIN_MULTIPLE + 1>());

// The whole frame where plan_expansion holds: two source rows' colours kept, as scale_frame keeps its
// scaled rows; a run of copies of one row streamed together, a blended row mixed at source width.
__attribute__((target("avx2"))) static void expand_frame_avx2(const uint8_t *pixels, const uint32_t *argb,
                                                              const scale_tap *rows, int out_h, uint32_t *dst,
                                                              int pitch, uint32_t *spare) {
  alignas(32) static uint32_t colour[2][COLOUR_ROW], mixed[COLOUR_ROW];
  int cached[2] = {-1, -1};
  auto colours = [&](int y) -> const uint32_t * {
    for (int s = 0; s < 2; s++)
      if (cached[s] == y) return colour[s];
    const int s = cached[0] < cached[1] ? 0 : 1;
    look_up_row_avx2(pixels + y * VGA_WIDTH, argb, colour[s]);
    cached[s] = y;
    return colour[s];
  };
  // With a pitch that moves the rows' alignment (or unaligned pixels), each row goes through a spare
  // cache row and is streamed as a copy is.
  const bool aligned = !(reinterpret_cast<uintptr_t>(dst + expand.lead) & 31) && !(pitch & 31);
  const ptrdiff_t pitch_px = pitch / 4;
  stream_fn *const *streams = stream_table[expand.multiple ? expand.multiple - MIN_MULTIPLE + 1 : 0].data();
  for (int i = 0; i < out_h;) {
    uint32_t *out = reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(dst) + int64_t(i) * pitch);
    const scale_tap r = rows[i];
    const uint32_t *top = colours(r.a), *row = top;
    int alike = 1;
    if (r.w) {
      const uint32_t *bottom = colours(r.b);
      if (aligned && expand.multiple) {
        stream_mixed_table[expand.multiple - MIN_MULTIPLE](top, bottom, r.w, out);
        i++;
        continue;
      }
      mix_colours_avx2(top, bottom, r.w, mixed);
      row = mixed;
    } else {
      while (i + alike < out_h && alike < MAX_ALIKE && !rows[i + alike].w && rows[i + alike].a == r.a) alike++;
    }
    i += alike;
    stream_fn *const stream = streams[alike - 1];
    if (!aligned) {
      expand_row_avx2(row, spare);
      for (int k = 0; k < alike; k++)
        copy_row_avx2(spare, expand.out_w,
                      reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(out) + int64_t(k) * pitch));
      continue;
    }
    stream(row, out, pitch_px);
  }
}
#endif

static void scale_row(const uint8_t *src, const uint32_t *argb, const int *run_start, const mixed_columns &mixed,
                      uint32_t *row) {
  uint32_t colour[VGA_WIDTH];
  for (int x = 0; x < VGA_WIDTH; x++) colour[x] = argb[src[x]];
  for (int x = 0; x < VGA_WIDTH; x++) {
    int j = run_start[x];
    const int end = run_start[x + 1];
#if defined(__x86_64__)
    const __m128i four = _mm_set1_epi32(int(colour[x]));
    do {
      _mm_storeu_si128(reinterpret_cast<__m128i *>(row + j), four);
      j += 4;
    } while (j < end);
#else
    for (; j < end; j++) row[j] = colour[x];
#endif
  }
#if defined(__x86_64__)
  if (cpu_vector_path() == CPU_AVX2)
    return mix_columns_avx2(colour, mixed.a, mixed.b, mixed.w, mixed.cols, mixed.n, row);
#endif
  for (int k = 0; k < mixed.n; k++) row[mixed.cols[k]] = mix(colour[mixed.a[k]], colour[mixed.b[k]], mixed.w[k]);
}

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
  static uint16_t mixed_cols[MAX_ROW];
  static int32_t mix_a[MAX_ROW + 7], mix_b[MAX_ROW + 7];  // the tail of a last eight reads pixel 0
  static uint32_t mix_w[MAX_ROW + 7];
  static int run_start[VGA_WIDTH + 1];
  // The window draws frame after frame with the same taps: what is made of them is kept until they change.
  static scale_tap planned_cols[MAX_ROW];
  static struct {
    int out_w = -1, lead = -1;
    cpu_path path;
    int n_mixed;
    bool grouped, expanded;
  } plan;
  int cached[2] = {-1, -1};
  if (out_w > MAX_ROW) out_w = MAX_ROW;
  const cpu_path path = cpu_vector_path();
  // Columns before the first 32-byte boundary of the first row.
  const int lead = int((32 - (reinterpret_cast<uintptr_t>(dst) & 31)) & 31) / 4;
  if (out_w != plan.out_w || lead != plan.lead || path != plan.path ||
      std::memcmp(cols, planned_cols, size_t(out_w) * sizeof *cols)) {
    int n_mixed = 0;
    for (int j = 0; j < out_w; j++)
      if (cols[j].w) {
        mixed_cols[n_mixed] = uint16_t(j);
        mix_a[n_mixed] = cols[j].a;
        mix_b[n_mixed] = cols[j].b;
        mix_w[n_mixed++] = cols[j].w;
      }
    plan.n_mixed = n_mixed;
    plan.grouped = plan.expanded = false;
#if defined(__x86_64__)
    // Columns of whole multiples alone (no blends) are one colour each: permuted from the row's colours,
    // cheaper than the grouped path's multiplies.
    if (path == CPU_AVX2) {
      plan.grouped = n_mixed && plan_column_groups(cols, out_w);
      plan.expanded = !n_mixed && plan_expansion(cols, out_w, lead);
    }
#endif
    // The columns' a never decrease: source pixel x starts at the first column whose a reaches it.
    for (int x = 0, j = 0; x <= VGA_WIDTH; x++) {
      while (j < out_w && cols[j].a < x) j++;
      run_start[x] = j;
    }
    std::memcpy(planned_cols, cols, size_t(out_w) * sizeof *cols);
    plan.out_w = out_w;
    plan.lead = lead;
    plan.path = path;
  }
  const mixed_columns mixed = {mixed_cols, mix_a, mix_b, mix_w, plan.n_mixed};
#if defined(__x86_64__)
  const bool avx2 = path == CPU_AVX2, grouped = plan.grouped;
  if (plan.expanded) {
    expand_frame_avx2(pixels, argb, rows, out_h, dst, pitch, cache[0]);
    _mm_sfence();
    return;
  }
#endif
  auto scaled = [&](int y) -> const uint32_t * {
    for (int s = 0; s < 2; s++)
      if (cached[s] == y) return cache[s];
    int s = cached[0] < cached[1] ? 0 : 1;  // the row further up is not needed again
#if defined(__x86_64__)
    if (grouped)
      scale_row_grouped(pixels + y * VGA_WIDTH, argb, out_w, cache[s]);
    else
#endif
      scale_row(pixels + y * VGA_WIDTH, argb, run_start, mixed, cache[s]);
    cached[s] = y;
    return cache[s];
  };
  for (int i = 0; i < out_h; i++) {
    uint32_t *out = reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(dst) + int64_t(i) * pitch);
    scale_tap r = rows[i];
    const uint32_t *top = scaled(r.a);
    if (!r.w) {
#if defined(__x86_64__)
      if (avx2) {
        copy_row_avx2(top, out_w, out);
        continue;
      }
#endif
      std::memcpy(out, top, size_t(out_w) * 4);
      continue;
    }
    // b is a + 1 and the older slot is the one replaced, so fetching b never loses a.
    const uint32_t *bottom = scaled(r.b);
    mix_rows(top, bottom, r.w, out_w, out);
  }
#if defined(__x86_64__)
  if (avx2) _mm_sfence();  // the streamed rows are all in memory before the window system is told
#endif
}
