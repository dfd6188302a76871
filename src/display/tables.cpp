#include "display/tables.h"

#include <cmath>
#include <initializer_list>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "cpu.h"
#include "display/screen.h"
#include "rows.h"

int32_t wave_table[WAVE_ENTRIES];
int32_t tunnel_table[TUNNEL_ENTRIES];
uint16_t wave_words[WAVE_ENTRIES + 1];
uint16_t plaid_steps[SCREEN_PIXELS];
uint8_t plasma_colours[WAVE_ENTRIES];
uint16_t band_waves[WAVE_ENTRIES / 16];

// Every entry is a value truncated to an integer, and no value lies within 1e-6 of an integer except a
// few that are integers or all but one (the wave's 0, 16384 and 49152). So the values are computed here
// by cheaper means than the library's sin, atan2 and log, each within a unit or two in the last place of
// the library's value (measured over both whole tables: at most 1.5e-11 for the wave and the angle,
// 1.2e-10 for the depth). Wherever such a value lies within NEAR of an integer, where an error could cross
// it, the library computes the entry instead. Either way the entry is the one the library's value gives.
static constexpr double NEAR = 1e-7;

static bool near_integer(double v, int32_t truncated) {
  const double d = std::fabs(v - double(truncated));
  return d < NEAR || d > 1.0 - NEAR;
}

static const double pi_single = PI_SINGLE;

// The library's wave value, as the entry is defined.
static double wave_value(int i) {
  // i * pi has at most 40 significant bits and 2^-15 is a power of two: the phase is exact in double.
  return std::sin((double(i) * pi_single) * 0.000030517578125) * 32767.0 + 32768.0;
}

// Phase i = 256 a + b is the exact sum of the phases 256 a and b, so sin(i) = sin(256a) cos(b) +
// cos(256a) sin(b) from 1024 library values: a few units in the last place of 1, some 1e-11 once scaled.
enum { WAVE_STEPS = 256 };
static double coarse_sin[WAVE_STEPS], coarse_cos[WAVE_STEPS], fine_sin[WAVE_STEPS], fine_cos[WAVE_STEPS];

// The centres' wobble depends on the column only, so its sine and cosine are taken once a column.
static double angle_wobble[SCREEN_WIDTH], depth_wobble[SCREEN_WIDTH];
// atan(k/8), k = 0..8: the arc tangent is taken about the nearest of these.
static double atan_eighths[9];

static void compute_shared_values(void) {
  for (int j = 0; j < WAVE_STEPS; j++) {
    const double coarse = (double(WAVE_STEPS * j) * pi_single) * 0.000030517578125;
    const double fine = (double(j) * pi_single) * 0.000030517578125;
    coarse_sin[j] = std::sin(coarse);
    coarse_cos[j] = std::cos(coarse);
    fine_sin[j] = std::sin(fine);
    fine_cos[j] = std::cos(fine);
  }
  for (int x = 0; x < SCREEN_WIDTH; x++) {
    const double a = double(x) * 0.2;
    angle_wobble[x] = std::sin(a) * 30.0;
    depth_wobble[x] = std::cos(a) * 3.0;
  }
  for (int k = 0; k <= 8; k++) atan_eighths[k] = std::atan(double(k) * 0.125);
}

static void store_wave_entry(int i, int32_t entry) {
  wave_table[i] = entry;
  wave_words[i] = uint16_t(entry);
  // Values from 32768 up shift to 256 and more: the low byte is the colour.
  plasma_colours[i] = uint8_t(uint32_t(entry) >> 7);
  if (i % 16 == 0) band_waves[i / 16] = uint16_t(entry);
}

// Entries 256 a .. 256 a + 255.
__attribute__((always_inline)) static inline void wave_entries_body(int a) {
  double v[WAVE_STEPS];
  int32_t entry[WAVE_STEPS];
  const double s = coarse_sin[a], c = coarse_cos[a];
  bool near = false;
  for (int b = 0; b < WAVE_STEPS; b++) {
    v[b] = (s * fine_cos[b] + c * fine_sin[b]) * 32767.0 + 32768.0;
    entry[b] = int32_t(v[b]);
    near |= near_integer(v[b], entry[b]);
  }
  if (near)
    for (int b = 0; b < WAVE_STEPS; b++)
      if (near_integer(v[b], entry[b])) entry[b] = int32_t(wave_value(WAVE_STEPS * a + b));
  for (int b = 0; b < WAVE_STEPS; b++) store_wave_entry(WAVE_STEPS * a + b, entry[b]);
}

// The library's angle and depth values of pixel (x, y), as the entry is defined.
static double angle_value(int x, int y) {
  return (std::atan2(double(x) - 159.5, angle_wobble[x] + (double(y) - 99.5)) / pi_single) * 32768.0;
}
static double depth_value(int x, int y) {
  const double dx = double(x) - 159.5, c = depth_wobble[x] + (double(y) - 99.5);
  return std::log(c * c + dx * dx) * 65536.0;
}

// atan2(dy, dx) for dy != 0: the ratio of the smaller to the larger side t in 0..1, then atan(t) =
// atan(k/8) + atan(u) with u = (t - k/8) / (1 + t k/8), |u| <= 1/16, whose series to u^13 leaves under
// 1e-19. t - k/8 is exact (Sterbenz), so the error is a few units in the last place of the angle.
__attribute__((always_inline)) static inline double fast_atan2(double y, double x) {
  const double ay = std::fabs(y), ax = std::fabs(x);
  const bool steep = ay > ax;
  const double t = (steep ? ax : ay) / (steep ? ay : ax);
  const int k = int(t * 8.0 + 0.5);
  const double ck = double(k) * 0.125;
  const double u = (t - ck) / (1.0 + t * ck), u2 = u * u;
  double p = 1.0 / 13.0;
  p = p * u2 - 1.0 / 11.0;
  p = p * u2 + 1.0 / 9.0;
  p = p * u2 - 1.0 / 7.0;
  p = p * u2 + 1.0 / 5.0;
  p = p * u2 - 1.0 / 3.0;
  double theta = atan_eighths[k] + (u + u * (u2 * p));
  theta = steep ? M_PI_2 - theta : theta;
  theta = x < 0.0 ? M_PI - theta : theta;
  return y < 0.0 ? -theta : theta;
}

// ln 2 in two parts: the first has 32 zero bits at its end, so that e times it is exact.
static constexpr double LN2_HI = 6.93147180369123816490e-01, LN2_LO = 1.90821492927058770002e-10;

// ln(r) for 0.25 <= r < 2^20: r = m 2^e with m in 1/sqrt2..sqrt2, ln(m) = 2 atanh(s), s = (m - 1)/(m + 1),
// |s| < 0.172, whose series to s^19 leaves under 1e-17; e ln2 in two parts, the first exact.
__attribute__((always_inline)) static inline double fast_log(double r) {
  const uint64_t bits = __builtin_bit_cast(uint64_t, r);
  double m = __builtin_bit_cast(double, (bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
  // The biased exponent as a double, without an integer conversion: 2^52 + e, less 2^52 and the bias.
  double e = __builtin_bit_cast(double, (bits >> 52) | 0x4330000000000000ull) - (4503599627370496.0 + 1023.0);
  const bool high = m > M_SQRT2;
  m = high ? m * 0.5 : m;
  e = high ? e + 1.0 : e;
  const double s = (m - 1.0) / (m + 1.0), s2 = s * s;
  double p = 1.0 / 19.0;
  p = p * s2 + 1.0 / 17.0;
  p = p * s2 + 1.0 / 15.0;
  p = p * s2 + 1.0 / 13.0;
  p = p * s2 + 1.0 / 11.0;
  p = p * s2 + 1.0 / 9.0;
  p = p * s2 + 1.0 / 7.0;
  p = p * s2 + 1.0 / 5.0;
  p = p * s2 + 1.0 / 3.0;
  const double two_s = 2.0 * s;
  return e * LN2_HI + (e * LN2_LO + (two_s + two_s * (s2 * p)));
}

__attribute__((always_inline)) static inline void tunnel_row_body(int y) {
  double va[SCREEN_WIDTH], vd[SCREEN_WIDTH];
  int32_t angle[SCREEN_WIDTH], depth[SCREEN_WIDTH];
  const double dy = double(y) - 99.5;
  bool near = false;
  for (int x = 0; x < SCREEN_WIDTH; x++) {
    const double dx = double(x) - 159.5;
    va[x] = (fast_atan2(dx, angle_wobble[x] + dy) / pi_single) * 32768.0;
    const double c = depth_wobble[x] + dy;
    vd[x] = fast_log(c * c + dx * dx) * 65536.0;
    angle[x] = int32_t(va[x]);
    depth[x] = int32_t(vd[x]);
    near |= near_integer(va[x], angle[x]);
    near |= near_integer(vd[x], depth[x]);
  }
  if (near)
    for (int x = 0; x < SCREEN_WIDTH; x++) {
      if (near_integer(va[x], angle[x])) angle[x] = int32_t(angle_value(x, y));
      if (near_integer(vd[x], depth[x])) depth[x] = int32_t(depth_value(x, y));
    }
  int32_t *out = tunnel_table + y * SCREEN_WIDTH;
  // depth << 16 keeps only its low 16 bits; the angle is added, so a negative one borrows from them.
  for (int x = 0; x < SCREEN_WIDTH; x++) out[x] = int32_t((uint32_t(depth[x]) << 16) + uint32_t(angle[x]));
}

static void wave_entries(int a) { wave_entries_body(a); }
static void tunnel_row(int y) { tunnel_row_body(y); }

#if defined(__x86_64__)

// The same operations in the same order as above, four values a step; a step with a value near an
// integer leaves its block (wave) or row (tunnel) to the plain code, which settles it.
__attribute__((target("avx2"))) static inline bool avx2_near(__m256d v, __m128i truncated) {
  const __m256d d = _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_sub_pd(v, _mm256_cvtepi32_pd(truncated)));
  const __m256d low = _mm256_cmp_pd(d, _mm256_set1_pd(NEAR), _CMP_LT_OQ);
  const __m256d high = _mm256_cmp_pd(d, _mm256_set1_pd(1.0 - NEAR), _CMP_GT_OQ);
  return _mm256_movemask_pd(_mm256_or_pd(low, high)) != 0;
}

__attribute__((target("avx2"))) static void wave_entries_avx2(int a) {
  int32_t entry[WAVE_STEPS];
  const __m256d s = _mm256_set1_pd(coarse_sin[a]), c = _mm256_set1_pd(coarse_cos[a]);
  bool near = false;
  for (int b = 0; b < WAVE_STEPS; b += 4) {
    const __m256d sum =
        _mm256_add_pd(_mm256_mul_pd(s, _mm256_loadu_pd(fine_cos + b)), _mm256_mul_pd(c, _mm256_loadu_pd(fine_sin + b)));
    const __m256d v = _mm256_add_pd(_mm256_mul_pd(sum, _mm256_set1_pd(32767.0)), _mm256_set1_pd(32768.0));
    const __m128i e = _mm256_cvttpd_epi32(v);
    near |= avx2_near(v, e);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(entry + b), e);
  }
  if (near) return wave_entries_body(a);
  for (int b = 0; b < WAVE_STEPS; b++) store_wave_entry(WAVE_STEPS * a + b, entry[b]);
}

__attribute__((target("avx2"))) static __m256d avx2_select(__m256d mask, __m256d yes, __m256d no) {
  return _mm256_blendv_pd(no, yes, mask);
}

__attribute__((target("avx2"))) static __m256d avx2_atan2(__m256d y, __m256d x) {
  const __m256d sign = _mm256_set1_pd(-0.0);
  const __m256d ay = _mm256_andnot_pd(sign, y), ax = _mm256_andnot_pd(sign, x);
  const __m256d steep = _mm256_cmp_pd(ay, ax, _CMP_GT_OQ);
  const __m256d t = _mm256_div_pd(avx2_select(steep, ax, ay), avx2_select(steep, ay, ax));
  const __m128i k = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(t, _mm256_set1_pd(8.0)), _mm256_set1_pd(0.5)));
  const __m256d ck = _mm256_mul_pd(_mm256_cvtepi32_pd(k), _mm256_set1_pd(0.125));
  const __m256d u = _mm256_div_pd(_mm256_sub_pd(t, ck), _mm256_add_pd(_mm256_set1_pd(1.0), _mm256_mul_pd(t, ck)));
  const __m256d u2 = _mm256_mul_pd(u, u);
  __m256d p = _mm256_set1_pd(1.0 / 13.0);
  p = _mm256_sub_pd(_mm256_mul_pd(p, u2), _mm256_set1_pd(1.0 / 11.0));
  p = _mm256_add_pd(_mm256_mul_pd(p, u2), _mm256_set1_pd(1.0 / 9.0));
  p = _mm256_sub_pd(_mm256_mul_pd(p, u2), _mm256_set1_pd(1.0 / 7.0));
  p = _mm256_add_pd(_mm256_mul_pd(p, u2), _mm256_set1_pd(1.0 / 5.0));
  p = _mm256_sub_pd(_mm256_mul_pd(p, u2), _mm256_set1_pd(1.0 / 3.0));
  __m256d theta = _mm256_add_pd(_mm256_mask_i32gather_pd(_mm256_setzero_pd(), atan_eighths, k, _mm256_set1_pd(-0.0), 8),
                                _mm256_add_pd(u, _mm256_mul_pd(u, _mm256_mul_pd(u2, p))));
  theta = avx2_select(steep, _mm256_sub_pd(_mm256_set1_pd(M_PI_2), theta), theta);
  theta =
      avx2_select(_mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_LT_OQ), _mm256_sub_pd(_mm256_set1_pd(M_PI), theta), theta);
  // theta is 0..pi here and y never 0: y's sign bit is the negation.
  return _mm256_or_pd(theta, _mm256_and_pd(sign, y));
}

__attribute__((target("avx2"))) static __m256d avx2_log(__m256d r) {
  const __m256i bits = _mm256_castpd_si256(r);
  __m256d m = _mm256_castsi256_pd(_mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi64x(0x000FFFFFFFFFFFFFll)),
                                                  _mm256_set1_epi64x(0x3FF0000000000000ll)));
  __m256d e = _mm256_sub_pd(
      _mm256_castsi256_pd(_mm256_or_si256(_mm256_srli_epi64(bits, 52), _mm256_set1_epi64x(0x4330000000000000ll))),
      _mm256_set1_pd(4503599627370496.0 + 1023.0));
  const __m256d high = _mm256_cmp_pd(m, _mm256_set1_pd(M_SQRT2), _CMP_GT_OQ);
  m = avx2_select(high, _mm256_mul_pd(m, _mm256_set1_pd(0.5)), m);
  e = avx2_select(high, _mm256_add_pd(e, _mm256_set1_pd(1.0)), e);
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d s = _mm256_div_pd(_mm256_sub_pd(m, one), _mm256_add_pd(m, one)), s2 = _mm256_mul_pd(s, s);
  __m256d p = _mm256_set1_pd(1.0 / 19.0);
  for (double k : {17.0, 15.0, 13.0, 11.0, 9.0, 7.0, 5.0, 3.0})
    p = _mm256_add_pd(_mm256_mul_pd(p, s2), _mm256_set1_pd(1.0 / k));
  const __m256d two_s = _mm256_mul_pd(_mm256_set1_pd(2.0), s);
  const __m256d small = _mm256_add_pd(_mm256_mul_pd(e, _mm256_set1_pd(LN2_LO)),
                                      _mm256_add_pd(two_s, _mm256_mul_pd(two_s, _mm256_mul_pd(s2, p))));
  return _mm256_add_pd(_mm256_mul_pd(e, _mm256_set1_pd(LN2_HI)), small);
}

__attribute__((target("avx2"))) static void tunnel_row_avx2(int y) {
  const __m256d dy = _mm256_set1_pd(double(y) - 99.5);
  const __m256d angle_scale = _mm256_set1_pd(32768.0), depth_scale = _mm256_set1_pd(65536.0);
  const __m256d pi = _mm256_set1_pd(pi_single);
  int32_t *out = tunnel_table + y * SCREEN_WIDTH;
  bool near = false;
  for (int x = 0; x < SCREEN_WIDTH; x += 4) {
    const __m256d dx = _mm256_sub_pd(_mm256_add_pd(_mm256_set1_pd(double(x)), _mm256_set_pd(3.0, 2.0, 1.0, 0.0)),
                                     _mm256_set1_pd(159.5));
    const __m256d b = _mm256_add_pd(_mm256_loadu_pd(angle_wobble + x), dy);
    const __m256d va = _mm256_mul_pd(_mm256_div_pd(avx2_atan2(dx, b), pi), angle_scale);
    const __m256d c = _mm256_add_pd(_mm256_loadu_pd(depth_wobble + x), dy);
    const __m256d vd = _mm256_mul_pd(avx2_log(_mm256_add_pd(_mm256_mul_pd(c, c), _mm256_mul_pd(dx, dx))), depth_scale);
    const __m128i angle = _mm256_cvttpd_epi32(va), depth = _mm256_cvttpd_epi32(vd);
    near |= avx2_near(va, angle) | avx2_near(vd, depth);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_add_epi32(_mm_slli_epi32(depth, 16), angle));
  }
  if (near) tunnel_row_body(y);
}
#endif

// The two tables, a band of rows at a time: the tunnel's rows and the wave entries that go with them
// (256 entries a step, the 65536 spread evenly over the 200 rows), about the same work a row.
static void compute_table_rows(int, int y0, int y1) {
  const int steps = int(WAVE_ENTRIES) / int(WAVE_STEPS);
  const int a0 = y0 * steps / SCREEN_HEIGHT;
  const int a1 = y1 * steps / SCREEN_HEIGHT;
#if defined(__x86_64__)
  if (cpu_vector_path() == CPU_AVX2) {
    for (int a = a0; a < a1; a++) wave_entries_avx2(a);
    for (int y = y0; y < y1; y++) tunnel_row_avx2(y);
    return;
  }
#endif
  for (int a = a0; a < a1; a++) wave_entries(a);
  for (int y = y0; y < y1; y++) tunnel_row(y);
}

// What needs the whole wave table: the plaid's first lookup for every pixel.
static void derive_table_rows(int, int y0, int y1) {
  // The plaid's first lookup reads the table as an image (even columns) and as columns (odd ones).
  for (int y = y0; y < y1; y++)
    for (int n = 0; n < SCREEN_WIDTH / 2; n++) {
      plaid_steps[y * SCREEN_WIDTH + 2 * n] = uint16_t(3u * uint32_t(wave_table[y * SCREEN_WIDTH + 2 * n]));
      plaid_steps[y * SCREEN_WIDTH + 2 * n + 1] = uint16_t(3u * uint32_t(wave_table[y + 400 * n]));
    }
}

void precompute_tables(void) {
  compute_shared_values();
  rows_run(compute_table_rows, 0, SCREEN_HEIGHT);
  rows_run(derive_table_rows, 0, SCREEN_HEIGHT);
}
