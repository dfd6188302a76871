#include "scenes/scene_flag_plasma.h"

#include <cstdint>
#include <cstring>

#include "ahead.h"
#include "cpu.h"
#include "display/screen.h"
#include "display/tables.h"
#include "frame.h"
#include "rows.h"
#include "scenes/tile_grid.h"

// Pixel (x, y) sums two waves read at 2T + 64(y + 2x) and 4T - 64(y + 2x): both depend on y + 2x
// alone, so a frame has 838 sums, not 64000. The index is then that sum plus 128y - 2T, and its colour
// is one lookup in plasma_colours. Everything wraps at 16 bits.

// The frame's sums for y + 2x = j, from first_j on: even j in even[], odd j in odd[], so that each row
// reads its sums one after the other (row y from even[y / 2] or odd[y / 2] on).
enum { PLASMA_SUMS = SCREEN_HEIGHT - 1 + 2 * (SCREEN_WIDTH - 1) + 1 };
struct plasma_sums {
  uint16_t even[PLASMA_SUMS / 2 + 16], odd[PLASMA_SUMS / 2 + 16];
};

// The sums rows y0 <= y < y1 read: j from y0 to y1 - 1 + 638, in whole pairs.
static void make_plasma_sums(int k, int y0, int y1, plasma_sums *sums) {
  const uint32_t T = 20u * uint32_t(k);
  for (int n = y0 / 2; 2 * n <= y1 - 1 + 2 * (SCREEN_WIDTH - 1); n++) {
    const uint32_t j = uint32_t(2 * n);
    const uint32_t even_a = uint32_t(wave_table[(2u * T + 64u * j) & 0xFFFF]);
    const uint32_t even_b = uint32_t(wave_table[(4u * T - 64u * j) & 0xFFFF]);
    const uint32_t odd_a = uint32_t(wave_table[(2u * T + 64u * (j + 1)) & 0xFFFF]);
    const uint32_t odd_b = uint32_t(wave_table[(4u * T - 64u * (j + 1)) & 0xFFFF]);
    sums->even[n - y0 / 2] = uint16_t(even_a + even_b);
    sums->odd[n - y0 / 2] = uint16_t(odd_a + odd_b);
  }
}

static const uint16_t *plasma_row_sums(const plasma_sums *sums, int y, int y0) {
  const uint16_t *half = y % 2 ? sums->odd : sums->even;
  return half + (y / 2 - y0 / 2);
}

// Eight colours gathered into one 64-bit store: single byte stores, not the lookups, are what cost most.
static inline void store_eight(uint8_t *out, const uint16_t *indices) {
  uint64_t eight = 0;
  for (int b = 0; b < 8; b++) eight |= uint64_t(plasma_colours[indices[b]]) << (8 * b);
  std::memcpy(out, &eight, 8);
}

#if defined(__x86_64__)
#include <immintrin.h>

// A row's indices summed sixteen at a time in 16 bits, which is their wrap; the lookups stay scalar,
// which on this kind of processor beats a gather from a table that sits in the first-level cache.
__attribute__((target("avx2"))) static void draw_flag_plasma_rows_avx2(int k, int y0, int y1) {
  plasma_sums sums;
  make_plasma_sums(k, y0, y1, &sums);
  const uint32_t T = 20u * uint32_t(k);
  alignas(32) uint16_t indices[SCREEN_WIDTH];
  for (int y = y0; y < y1; y++) {
    const uint16_t *row_sums = plasma_row_sums(&sums, y, y0);
    const __m256i shift = _mm256_set1_epi16(int16_t(uint16_t(128u * uint32_t(y) - 2u * T)));
    for (int x = 0; x < SCREEN_WIDTH; x += 16) {
      const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row_sums + x));
      _mm256_store_si256(reinterpret_cast<__m256i *>(indices + x), _mm256_add_epi16(s, shift));
    }
    uint8_t *row = frame_buffer + y * SCREEN_WIDTH;
    for (int x = 0; x < SCREEN_WIDTH; x += 8) store_eight(row + x, indices + x);
  }
}
#endif

static void draw_flag_plasma_rows(int k, int y0, int y1) {
#if defined(__x86_64__)
  if (cpu_vector_path() == CPU_AVX2) return draw_flag_plasma_rows_avx2(k, y0, y1);
#endif
  plasma_sums sums;
  make_plasma_sums(k, y0, y1, &sums);
  const uint32_t T = 20u * uint32_t(k);
  uint16_t indices[8];
  for (int y = y0; y < y1; y++) {
    const uint16_t *row_sums = plasma_row_sums(&sums, y, y0);
    const uint32_t shift = 128u * uint32_t(y) - 2u * T;
    uint8_t *row = frame_buffer + y * SCREEN_WIDTH;
    for (int x = 0; x < SCREEN_WIDTH; x += 8) {
      for (int b = 0; b < 8; b++) indices[b] = uint16_t(row_sums[x + b] + shift);
      store_eight(row + x, indices);
    }
  }
}

void draw_flag_plasma_frame(int k) {
  rows_run(draw_flag_plasma_rows, k, SCREEN_HEIGHT);
  draw_tile_grid(GRID_FLAG, tile_grid_turn(int32_t(20 * k)));
}

void scene_flag_plasma(void) {
  load_ramp_palette(RAMP_GREY_BLUE);
  for (int k = 0; k < FLAG_PLASMA_FRAMES; k++) {
    frame_draw(draw_flag_plasma_frame, k, FLAG_PLASMA_FRAMES);
    end_of_frame("flag_plasma", k);
  }
}
