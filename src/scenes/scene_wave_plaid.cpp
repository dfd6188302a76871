#include "scenes/scene_wave_plaid.h"

#include <cstdint>
#include <cstring>

#include "ahead.h"
#include "cpu.h"
#include "display/screen.h"
#include "display/tables.h"
#include "frame.h"
#include "rows.h"
#include "scenes/tile_grid.h"

// A pixel is a wave of three times its table value E, shifted by the frame: its index is
// m + 3E - T, and 3E (in plaid_steps) is the same every frame, so one lookup a pixel is left.
// Even columns give the red bands (0..127), odd ones the green (128..255).

#if defined(__x86_64__)
#include <immintrin.h>

// 32 pixels a step: the indices summed in 16 bits, which is their wrap, the wave read by gathers.
__attribute__((target("avx2"))) static void draw_wave_plaid_rows_avx2(int k, int y0, int y1) {
  const uint32_t T = 20u * uint32_t(k);
  const __m256i shift = _mm256_set1_epi16(int16_t(uint16_t(uint32_t(wave_table[T]) - T)));
  const __m256i t = _mm256_set1_epi32(int32_t(T)), low7 = _mm256_set1_epi32(127);
  const __m256i green = _mm256_set1_epi16(int16_t(0x8000));  // 128 on every odd byte
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  const int *words = reinterpret_cast<const int *>(wave_words);
  for (int p = y0 * SCREEN_WIDTH; p < y1 * SCREEN_WIDTH; p += 32) {
    __m256i v[4];
    for (int n = 0; n < 2; n++) {
      const __m256i s =
          _mm256_add_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(plaid_steps + p + 16 * n)), shift);
      const __m256i i0 = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(s));
      const __m256i i1 = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(s, 1));
      // Each read takes the next entry along in its top half: only bits 8..14 of the sum are kept.
      const __m256i w0 = _mm256_i32gather_epi32(words, i0, 2), w1 = _mm256_i32gather_epi32(words, i1, 2);
      v[2 * n] = _mm256_and_si256(_mm256_srli_epi32(_mm256_add_epi32(w0, t), 8), low7);
      v[2 * n + 1] = _mm256_and_si256(_mm256_srli_epi32(_mm256_add_epi32(w1, t), 8), low7);
    }
    const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(v[0], v[1]), _mm256_packus_epi32(v[2], v[3]));
    const __m256i row = _mm256_or_si256(_mm256_permutevar8x32_epi32(bytes, order), green);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(frame_buffer + p), row);
  }
}
#endif

static void draw_wave_plaid_rows(int k, int y0, int y1) {
#if defined(__x86_64__)
  if (cpu_vector_path() == CPU_AVX2) return draw_wave_plaid_rows_avx2(k, y0, y1);
#endif
  const uint32_t T = 20u * uint32_t(k);
  const uint32_t shift = uint32_t(wave_table[T]) - T;
  for (int p = y0 * SCREEN_WIDTH; p < y1 * SCREEN_WIDTH; p += 8) {
    // Eight pixels go out in one 64-bit store, 128 set on the odd ones: byte stores cost more than reads.
    uint64_t eight = 0x8000800080008000u;
    for (int b = 0; b < 8; b++) {
      const uint32_t w = wave_words[(plaid_steps[p + b] + shift) & 0xFFFF];
      eight |= uint64_t(((w + T) >> 8) & 127) << (8 * b);
    }
    std::memcpy(frame_buffer + p, &eight, 8);
  }
}

void draw_wave_plaid_frame(int k) {
  rows_run(draw_wave_plaid_rows, k, SCREEN_HEIGHT);
  draw_tile_grid(GRID_LOGO, tile_grid_turn(int32_t(20 * k)));
}

void scene_wave_plaid(void) {
  load_ramp_palette(RAMP_RED_GREEN);
  for (int k = 0; k < WAVE_PLAID_FRAMES; k++) {
    frame_draw(draw_wave_plaid_frame, k, WAVE_PLAID_FRAMES);
    end_of_frame("wave_plaid", k);
  }
}
