#include "scenes/scene_warp_tunnel.h"

#include <cstdint>
#include <cstring>

#include "ahead.h"
#include "cpu.h"
#include "display/screen.h"
#include "display/tables.h"
#include "frame.h"
#include "rows.h"

// One phase t moves the warp inward, turns the warped angle back and cycles the colours. Only the low
// 16 bits of 3e matter (three times the angle), so the wrap of the product is harmless.

// The colour a second index i gives in this frame, bits 8..15 of wave + t: t is the same for every pixel,
// so when a frame is drawn on one thread the 64000 second reads become byte reads from a 64 KiB table
// made once a frame (bit 16 of the sum never reaches the byte, so the sum wraps in 16 bits), in the
// drawing thread's own cache. When a frame's rows are shared out, the table made in one processor's cache
// would cost the others more to fetch than it saves them: they read the wave.
enum { WARP_COLOURS = 65536 };

template <bool table>
static inline uint8_t warp_colour(const uint8_t *colours, uint32_t i, uint32_t t) {
  return table ? colours[i] : uint8_t((wave_words[i] + t) >> 8);
}

#if defined(__x86_64__)
#include <immintrin.h>

// 32 entries a step: twice as fast as the compiler's SSE2 loop.
__attribute__((target("avx2"))) static void make_warp_colours_avx2(uint32_t t, uint8_t *warp_colours) {
  const __m256i t16 = _mm256_set1_epi16(int16_t(uint16_t(t)));
  for (int i = 0; i < 65536; i += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(wave_words + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(wave_words + i + 16));
    const __m256i bytes = _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(a, t16), 8),
                                              _mm256_srli_epi16(_mm256_add_epi16(b, t16), 8));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(warp_colours + i), _mm256_permute4x64_epi64(bytes, 0xD8));
  }
}

// The first lookup by gathers, eight at a time, its indices computed beside it; the second, which
// depends on the first, by plain reads, eight colours to a 64-bit store. Gathers for both lose here.
template <bool table>
__attribute__((target("avx2"))) static void draw_warp_tunnel_rows_avx2(int k, int y0, int y1, const uint8_t *colours) {
  const uint32_t t = 420u * uint32_t(k);
  const __m256i phase = _mm256_set1_epi32(int32_t(t)), low16 = _mm256_set1_epi32(0xFFFF);
  const int *words = reinterpret_cast<const int *>(wave_words);
  alignas(32) uint32_t second[32];
  for (int p = y0 * SCREEN_WIDTH; p < y1 * SCREEN_WIDTH; p += 32) {
    for (int n = 0; n < 4; n++) {
      const __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(tunnel_table + p + 8 * n));
      const __m256i first = _mm256_and_si256(_mm256_add_epi32(_mm256_srli_epi32(e, 16), phase), low16);
      // Each read takes the next entry along in its top half, which the mask below drops.
      const __m256i w1 = _mm256_i32gather_epi32(words, first, 2);
      const __m256i e3 = _mm256_add_epi32(e, _mm256_add_epi32(e, e));
      const __m256i i2 = _mm256_and_si256(_mm256_sub_epi32(_mm256_add_epi32(e3, w1), phase), low16);
      _mm256_store_si256(reinterpret_cast<__m256i *>(second + 8 * n), i2);
    }
    for (int q = 0; q < 32; q += 8) {
      uint64_t eight = 0;
      for (int b = 0; b < 8; b++) eight |= uint64_t(warp_colour<table>(colours, second[q + b], t)) << (8 * b);
      std::memcpy(frame_buffer + p + q, &eight, 8);
    }
  }
}
#endif

// Rows y0 <= y < y1, their colours from the frame's table colours, or from the wave.
template <bool table>
static void draw_warp_tunnel_rows_from(int k, int y0, int y1, const uint8_t *colours) {
#if defined(__x86_64__)
  if (cpu_vector_path() == CPU_AVX2) return draw_warp_tunnel_rows_avx2<table>(k, y0, y1, colours);
#endif
  const uint32_t t = 420u * uint32_t(k);
  for (int p = y0 * SCREEN_WIDTH; p < y1 * SCREEN_WIDTH; p += 8) {
    // Eight pixels go out in one 64-bit store: byte stores would cost more than the reads.
    uint64_t eight = 0;
    for (int b = 0; b < 8; b++) {
      const uint32_t e = uint32_t(tunnel_table[p + b]);
      const uint32_t w1 = wave_words[((e >> 16) + t) & 0xFFFF];
      eight |= uint64_t(warp_colour<table>(colours, (3u * e + w1 - t) & 0xFFFF, t)) << (8 * b);
    }
    std::memcpy(frame_buffer + p, &eight, 8);
  }
}

static void draw_warp_tunnel_rows(int k, int y0, int y1) { draw_warp_tunnel_rows_from<false>(k, y0, y1, nullptr); }

static void make_warp_colours(uint32_t t, uint8_t *warp_colours) {
#if defined(__x86_64__)
  if (cpu_vector_path() == CPU_AVX2) return make_warp_colours_avx2(t, warp_colours);
#endif
  const uint16_t t16 = uint16_t(t);
  for (int i = 0; i < 65536; i++) warp_colours[i] = uint8_t(uint16_t(wave_words[i] + t16) >> 8);
}

void draw_warp_tunnel_frame(int k) {
#if defined(__x86_64__)
  const bool table = !rows_shared();
#else
  // Elsewhere (WebAssembly among them) the table's loop is not vectorised, and it costs more than it saves.
  const bool table = false;
#endif
  if (!table) return rows_run(draw_warp_tunnel_rows, k, SCREEN_HEIGHT);
  // The drawing thread's own: frames drawn ahead on other threads make theirs at the same time.
  alignas(64) uint8_t colours[WARP_COLOURS];
  make_warp_colours(420u * uint32_t(k), colours);
  draw_warp_tunnel_rows_from<true>(k, 0, SCREEN_HEIGHT, colours);
}

static_assert((40000 + 419) / 420 == WARP_TUNNEL_FRAMES, "the frames of the turn to 40000");

void scene_warp_tunnel(void) {
  load_ramp_palette(RAMP_RED_GREEN);
  // The scene ends once the phase t = 420k has reached 40000.
  for (int k = 0; 420 * k < 40000; k++) {
    frame_draw(draw_warp_tunnel_frame, k, WARP_TUNNEL_FRAMES);
    end_of_frame("warp_tunnel", k);
  }
}
