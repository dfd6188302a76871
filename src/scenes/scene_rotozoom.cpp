#include "scenes/scene_rotozoom.h"

#include <cmath>
#include <cstring>

#include "ahead.h"
#include "cpu.h"
#include "display/screen.h"
#include "frame.h"
#include "pictures/picture.h"
#include "rows.h"

// A frame's rows are drawn from its angle alone, which the row procedure gets in place of a frame
// number, as its bits: so that any thread can draw them, and several frames at once.
static int32_t angle_bits(float a) {
  int32_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  return bits;
}

// The frame's single-precision cosine and sine: the sine's angle runs 1.1 times faster than the cosine's,
// so the matrix also scales: the zoom.
static void frame_factors(int32_t bits, float *C, float *S) {
  float a;
  std::memcpy(&a, &bits, sizeof a);
  *C = float(std::cos(double(a)));
  *S = float(std::sin(double(a) * 1.1));
}

// A block's coordinates are (l C + i S) + 100 and (l (-S) + i C) + 160, in double and in that order.
// Both products are exact (a 24-bit float times a number below 2^8), so the column's products, the
// same on every row, are taken once: what is left a block is two additions a coordinate.
struct rotozoom_columns {
  alignas(32) double i_sin[SCREEN_WIDTH / 2];
  alignas(32) double i_cos[SCREEN_WIDTH / 2];
};

static void make_rotozoom_columns(float C, float S, rotozoom_columns *columns) {
  for (int m = 0; m < SCREEN_WIDTH / 2; m++) {
    columns->i_sin[m] = double(2 * m - 160) * double(S);
    columns->i_cos[m] = double(2 * m - 160) * double(C);
  }
}

// Four blocks' samples, each twice, into one 64-bit store on both rows of the block row.
static inline void store_four_blocks(uint8_t *top, const uint8_t *window, const uint32_t *indices) {
  uint64_t eight = 0;
  for (int b = 0; b < 4; b++) eight |= uint64_t(window[indices[b]]) * (uint64_t(0x0101) << (16 * b));
  std::memcpy(top, &eight, 8);
  std::memcpy(top + SCREEN_WIDTH, &eight, 8);
}

#if defined(__x86_64__)
#include <immintrin.h>

// Four blocks a step in double: the same additions, never fused, and the same truncation toward zero;
// the samples are then read one by one, which beats gathers for a texture read this orderly.
__attribute__((target("avx2"))) static void draw_rotozoom_rows_avx2(int bits, int r0, int r1) {
  float C, S;
  frame_factors(bits, &C, &S);
  rotozoom_columns columns;
  make_rotozoom_columns(C, S, &columns);
  const uint8_t *window = texture_buffer + PICTURE_MAP_BYTES;
  const __m256d v_centre = _mm256_set1_pd(100.0), u_centre = _mm256_set1_pd(160.0);
  const __m128i row_bytes = _mm_set1_epi32(320), low16 = _mm_set1_epi32(0xFFFF);
  alignas(16) uint32_t indices[SCREEN_WIDTH / 2];
  for (int r = r0; r < r1; r++) {
    const int32_t l = 100 - 2 * r;
    const __m256d l_cos = _mm256_set1_pd(double(l) * double(C)), l_sin = _mm256_set1_pd(double(l) * -double(S));
    for (int m = 0; m < SCREEN_WIDTH / 2; m += 4) {
      const __m256d v = _mm256_add_pd(_mm256_add_pd(l_cos, _mm256_load_pd(columns.i_sin + m)), v_centre);
      const __m256d u = _mm256_add_pd(_mm256_add_pd(l_sin, _mm256_load_pd(columns.i_cos + m)), u_centre);
      const __m128i index = _mm_add_epi32(_mm_mullo_epi32(_mm256_cvttpd_epi32(v), row_bytes), _mm256_cvttpd_epi32(u));
      _mm_store_si128(reinterpret_cast<__m128i *>(indices + m), _mm_and_si128(index, low16));
    }
    // The row's 160 samples, then each doubled across by unpacking the bytes with themselves and stored
    // on both screen rows of the block row.
    alignas(16) uint8_t samples[SCREEN_WIDTH / 2];
    // Unrolled: half of each plain iteration was the loop's own count and branch.
#pragma GCC unroll 8
    for (int m = 0; m < SCREEN_WIDTH / 2; m++) samples[m] = window[indices[m]];
    uint8_t *top = frame_buffer + 2 * r * SCREEN_WIDTH;
    for (int m = 0; m < SCREEN_WIDTH / 2; m += 16) {
      const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i *>(samples + m));
      const __m128i lo = _mm_unpacklo_epi8(x, x), hi = _mm_unpackhi_epi8(x, x);
      _mm_storeu_si128(reinterpret_cast<__m128i *>(top + 2 * m), lo);
      _mm_storeu_si128(reinterpret_cast<__m128i *>(top + 2 * m + 16), hi);
      _mm_storeu_si128(reinterpret_cast<__m128i *>(top + SCREEN_WIDTH + 2 * m), lo);
      _mm_storeu_si128(reinterpret_cast<__m128i *>(top + SCREEN_WIDTH + 2 * m + 16), hi);
    }
  }
}
#endif

// Block rows r0 <= r < r1 (two screen rows each) of the frame at the angle with these bits.
static void draw_rotozoom_rows(int bits, int r0, int r1) {
#if defined(__x86_64__)
  if (cpu_vector_path() == CPU_AVX2) return draw_rotozoom_rows_avx2(bits, r0, r1);
#endif
  float C, S;
  frame_factors(bits, &C, &S);
  rotozoom_columns columns;
  make_rotozoom_columns(C, S, &columns);
  const uint8_t *window = texture_buffer + PICTURE_MAP_BYTES;
  uint32_t indices[4];
  for (int r = r0; r < r1; r++) {
    const int32_t l = 100 - 2 * r;
    const double l_cos = double(l) * double(C), l_sin = double(l) * -double(S);
    uint8_t *top = frame_buffer + 2 * r * SCREEN_WIDTH;
    for (int m = 0; m < SCREEN_WIDTH / 2; m += 4) {
      for (int b = 0; b < 4; b++) {
        const int32_t v = int32_t((l_cos + columns.i_sin[m + b]) + 100.0);
        const int32_t u = int32_t((l_sin + columns.i_cos[m + b]) + 160.0);
        indices[b] = rotozoom_window_index(v, u);
      }
      store_four_blocks(top + 2 * m, window, indices);
    }
  }
}

void draw_rotozoom_frame(float a) { rows_run(draw_rotozoom_rows, angle_bits(a), SCREEN_HEIGHT / 2); }

// Every frame's angle, summed at compile time: single-precision sums fold exactly as they run, so a frame
// drawn ahead or after a seek gets its angle at once and not after k additions.
struct rotozoom_angles {
  float at[ROTOZOOM_FRAMES];
};
static constexpr rotozoom_angles sum_rotozoom_angles(void) {
  rotozoom_angles angles{};
  float a = 0.0f;
  for (int k = 0; k < ROTOZOOM_FRAMES; k++, a = rotozoom_next_angle(a)) angles.at[k] = a;
  return angles;
}
static constexpr rotozoom_angles frame_angles = sum_rotozoom_angles();

float rotozoom_frame_angle(int k) { return frame_angles.at[k]; }

void draw_rotozoom_frame_number(int k) { draw_rotozoom_frame(rotozoom_frame_angle(k)); }

// The frames until the angle reaches its limit, counted at compile time: the scene counts frames, and ends
// where the angle would end it.
static constexpr int rotozoom_frame_count(void) {
  int k = 0;
  float a = 0.0f;
  do {
    k++;
    a = rotozoom_next_angle(a);
  } while (a < ROTOZOOM_ANGLE_LIMIT);
  return k;
}
static_assert(rotozoom_frame_count() == ROTOZOOM_FRAMES, "the angle steps below the limit");

void scene_rotozoom(const char *name) {
  load_picture(name, texture_buffer);
  load_picture_palette(texture_buffer);
  for (int k = 0; k < ROTOZOOM_FRAMES; k++) {
    frame_draw(draw_rotozoom_frame_number, k, ROTOZOOM_FRAMES);
    end_of_frame("rotozoom", k);
  }
}
