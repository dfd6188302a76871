#include "scenes/scene_wave_bands.h"

#include <cstdint>
#include <cstring>

#include "ahead.h"
#include "cpu.h"
#include "display/screen.h"
#include "display/tables.h"
#include "frame.h"
#include "rows.h"

// Every index is masked to a multiple of 16: only one entry in sixteen is ever read, band_waves[i >> 4].
static inline uint32_t wave16(uint32_t index) { return band_waves[(index >> 4) & 0xFFF]; }

// A pixel is the low bytes of two waves summed, read at t + x + A and t + x + B, where
// A = W(x*y/50 + t + 16384) and B = W(t + x + y). A depends on the quotient alone and B on x + y alone,
// so a frame has few of each: first[q] = t + A for quotient q, and second[s] = t + s + W(t + s) for
// s = x + y, so that t + x + B = second[x + y] - y.
enum { BAND_QUOTIENTS = (SCREEN_WIDTH - 1) * (SCREEN_HEIGHT - 1) / 50 + 1 };
enum { BAND_DIAGONALS = SCREEN_WIDTH + SCREEN_HEIGHT - 1 };
struct band_terms {
  uint32_t first[BAND_QUOTIENTS];
  uint32_t second[BAND_DIAGONALS];  // from s = y0 on
};

// The terms rows y0 <= y < y1 read: quotients up to 319 (y1 - 1) / 50, diagonals y0 to y1 - 1 + 319.
static void make_band_terms(uint32_t t, int y0, int y1, band_terms *terms) {
  for (uint32_t q = 0; q <= uint32_t(SCREEN_WIDTH - 1) * uint32_t(y1 - 1) / 50; q++)
    terms->first[q] = t + wave16(q + t + 16384);
  for (uint32_t s = uint32_t(y0); s < uint32_t(y1 + SCREEN_WIDTH - 1); s++)
    terms->second[s - uint32_t(y0)] = t + s + wave16(t + s);
}

#if defined(__x86_64__)
#include <immintrin.h>

// x*y/50 for every x*y on the screen (up to 63481, below 2^16) as ((x*y) >> 1) * 20972 >> 19: all in
// 16-bit products.
static constexpr bool quotients_exact(void) {
  for (uint32_t n = 0; n <= uint32_t(SCREEN_WIDTH - 1) * uint32_t(SCREEN_HEIGHT - 1); n++)
    if (((n >> 1) * 20972u) >> 19 != n / 50) return false;
  return true;
}
static_assert(quotients_exact(), "the quotient by multiplication is exact on the screen");

// A row's quotients and its second indices eight at a time, packed as q | index << 16; the lookups that
// follow stay scalar, which beats gathers from tables this small.
__attribute__((target("avx2"))) static void draw_wave_bands_rows_avx2(int k, int y0, int y1) {
  const uint32_t t = 20u * uint32_t(k);
  band_terms terms;
  make_band_terms(t, y0, y1, &terms);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i reciprocal = _mm256_set1_epi32(20972), index_bits = _mm256_set1_epi32(0xFFF0000);
  alignas(32) uint32_t packed[SCREEN_WIDTH];
  for (int y = y0; y < y1; y++) {
    const __m256i vy = _mm256_set1_epi32(y);
    const uint32_t *second = terms.second + (y - y0);
    for (int x = 0; x < SCREEN_WIDTH; x += 8) {
      const __m256i vx = _mm256_add_epi32(lanes, _mm256_set1_epi32(x));
      // Each 32-bit lane holds its value in its low half, so 16-bit products leave the high half zero.
      const __m256i half_product = _mm256_srli_epi32(_mm256_mullo_epi16(vx, vy), 1);
      const __m256i q = _mm256_srli_epi32(_mm256_mulhi_epu16(half_product, reciprocal), 3);
      const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(second + x));
      const __m256i index = _mm256_and_si256(_mm256_slli_epi32(_mm256_sub_epi32(s, vy), 12), index_bits);
      _mm256_store_si256(reinterpret_cast<__m256i *>(packed + x), _mm256_or_si256(q, index));
    }
    uint8_t *row = frame_buffer + y * SCREEN_WIDTH;
    for (int x = 0; x < SCREEN_WIDTH; x += 8) {
      uint64_t eight = 0;
      for (int b = 0; b < 8; b++) {
        const uint32_t c = packed[x + b];
        const uint32_t P = wave16(uint32_t(x + b) + terms.first[c & 0xFFFF]);
        const uint32_t Q = band_waves[c >> 16];
        eight |= uint64_t(uint8_t(P + Q)) << (8 * b);
      }
      std::memcpy(row + x, &eight, 8);
    }
  }
}
#endif

static void draw_wave_bands_rows(int k, int y0, int y1) {
#if defined(__x86_64__)
  if (cpu_vector_path() == CPU_AVX2) return draw_wave_bands_rows_avx2(k, y0, y1);
#endif
  const uint32_t t = 20u * uint32_t(k);
  band_terms terms;
  make_band_terms(t, y0, y1, &terms);
  for (uint32_t y = uint32_t(y0); y < uint32_t(y1); y++) {
    uint8_t *row = frame_buffer + y * SCREEN_WIDTH;
    const uint32_t *second = terms.second + (y - uint32_t(y0));
    for (uint32_t x = 0; x < SCREEN_WIDTH; x++) {
      const uint32_t q = x * y / 50;  // remainder dropped
      const uint32_t P = wave16(x + terms.first[q]);
      const uint32_t Q = wave16(second[x] - y);
      row[x] = uint8_t(P + Q);  // the low bytes' sum
    }
  }
}

void draw_wave_bands_frame(int k) { rows_run(draw_wave_bands_rows, k, SCREEN_HEIGHT); }

void scene_wave_bands(void) {
  load_ramp_palette(RAMP_RED_GREEN);
  for (int k = 0; k < WAVE_BANDS_FRAMES; k++) {
    frame_draw(draw_wave_bands_frame, k, WAVE_BANDS_FRAMES);
    end_of_frame("wave_bands", k);
  }
}
