#include "scenes/scene_grey_tunnel.h"

#include <cstdint>
#include <cstring>

#include "ahead.h"
#include "cpu.h"
#include "display/screen.h"
#include "display/tables.h"
#include "frame.h"
#include "rows.h"

#if defined(__x86_64__)
#include <immintrin.h>

// Eight pixels a step, the wave read by a gather from the 16-bit table: half the cache of the 32-bit one,
// where the frame's 64000 scattered reads are the whole cost. Each read takes the next entry along in its
// top half, which only reaches bits the colour (bits 8..15 of the sum) never sees.
__attribute__((target("avx2"))) static void draw_grey_tunnel_rows_avx2(int k, int y0, int y1) {
  const __m256i a = _mm256_set1_epi32(840 * k), off = _mm256_set1_epi32(int32_t(420u * uint32_t(k)));
  const __m256i low16 = _mm256_set1_epi32(0xFFFF), low8 = _mm256_set1_epi32(0xFF);
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  const int *words = reinterpret_cast<const int *>(wave_words);
  for (int p = y0 * SCREEN_WIDTH; p < y1 * SCREEN_WIDTH; p += 32) {
    __m256i v[4];
    for (int n = 0; n < 4; n++) {
      const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(tunnel_table + p + 8 * n));
      const __m256i i = _mm256_and_si256(_mm256_sub_epi32(_mm256_srli_epi32(t, 16), a), low16);
      const __m256i w = _mm256_i32gather_epi32(words, i, 2);
      v[n] = _mm256_and_si256(_mm256_srli_epi32(_mm256_add_epi32(w, _mm256_sub_epi32(t, off)), 8), low8);
    }
    const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(v[0], v[1]), _mm256_packus_epi32(v[2], v[3]));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(frame_buffer + p), _mm256_permutevar8x32_epi32(bytes, order));
  }
}
#endif

static void draw_grey_tunnel_rows(int k, int y0, int y1) {
#if defined(__x86_64__)
  if (cpu_vector_path() == CPU_AVX2) return draw_grey_tunnel_rows_avx2(k, y0, y1);
#endif
  // off turns the pattern around the centre, a moves the wave through the depth.
  const uint32_t off = 420u * uint32_t(k);
  const int32_t a = 840 * k;
  for (int p = y0 * SCREEN_WIDTH; p < y1 * SCREEN_WIDTH; p += 8) {
    // Eight pixels go out in one 64-bit store: byte stores would cost more than the reads.
    uint64_t eight = 0;
    for (int b = 0; b < 8; b++) {
      const int32_t t = tunnel_table[p + b];
      const uint32_t w = wave_words[((t >> 16) - a) & 0xFFFF];
      // Wrap-around sum; bits 8..15 are the colour, so the shift's kind does not matter for the byte.
      const uint32_t v = w + uint32_t(t) - off;
      eight |= uint64_t(uint8_t(v >> 8)) << (8 * b);
    }
    std::memcpy(frame_buffer + p, &eight, 8);
  }
}

void draw_grey_tunnel_frame(int k) { rows_run(draw_grey_tunnel_rows, k, SCREEN_HEIGHT); }

static_assert((35000 + 419) / 420 == GREY_TUNNEL_FRAMES, "the frames of the turn to 35000");

void scene_grey_tunnel(void) {
  load_ramp_palette(RAMP_GREY);
  // The scene ends once the turn off = 420k has reached 35000.
  for (int k = 0; 420 * k < 35000; k++) {
    frame_draw(draw_grey_tunnel_frame, k, GREY_TUNNEL_FRAMES);
    end_of_frame("grey_tunnel", k);
  }
}
