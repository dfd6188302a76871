// What the window costs a frame where there is no GPU: the CPU scaling into the window's pixels.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "reference/reference.h"
#include "layout/scale.h"

// Pixels that start on a page, as a window's do: where a buffer starts moves a copy's time by half.
struct page_buffer {
  uint32_t *pixels;
  explicit page_buffer(size_t n)
      : pixels(static_cast<uint32_t *>(std::aligned_alloc(4096, (n * 4 + 4095) / 4096 * 4096))) {
    std::memset(pixels, 0, n * 4);
  }
  ~page_buffer() { std::free(pixels); }
  uint32_t *data() { return pixels; }
};

// The scaling, or (reference) its straightforward version in tests/reference.
template <bool reference>
static void scale_bench(benchmark::State &state) {
  scaling_mode mode = scaling_mode(state.range(0));
  int w = int(state.range(1)), h = int(state.range(2));
  std::vector<uint8_t> pixels(64000);
  for (int i = 0; i < 64000; i++) pixels[i] = uint8_t(i * 7 + i / 320);
  uint32_t argb[256];
  for (int i = 0; i < 256; i++) argb[i] = 0xFF000000u | uint32_t(i * 0x010305);
  std::vector<scale_tap> cols(w), rows(h);
  scale_axis(mode, 320, w, cols.data());
  scale_axis(mode, 200, h, rows.data());
  page_buffer out(size_t(w) * h);
  for (auto _ : state) {
    if (reference)
      ref_scale_frame(pixels.data(), argb, reinterpret_cast<const ref_tap *>(cols.data()), w,
                      reinterpret_cast<const ref_tap *>(rows.data()), h, out.data(), w * 4);
    else
      scale_frame(pixels.data(), argb, cols.data(), w, rows.data(), h, out.data(), w * 4);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
static void BM_scale_frame(benchmark::State &state) { scale_bench<false>(state); }
static void BM_ref_scale_frame(benchmark::State &state) { scale_bench<true>(state); }
BENCHMARK(BM_scale_frame)
    ->Args({SCALING_SHARP, 1280, 960})
    ->Args({SCALING_SHARP, 1920, 1440})
    ->Args({SCALING_SHARP, 1216, 912})
    ->Args({SCALING_SHARP, 1440, 1080})
    ->Args({SCALING_NEAREST, 1280, 960})
    ->Args({SCALING_SMOOTH, 1280, 960})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ref_scale_frame)
    ->Args({SCALING_SHARP, 1280, 960})
    ->Args({SCALING_SHARP, 1920, 1440})
    ->Args({SCALING_SHARP, 1216, 912})
    ->Args({SCALING_SHARP, 1440, 1080})
    ->Args({SCALING_NEAREST, 1280, 960})
    ->Args({SCALING_SMOOTH, 1280, 960})
    ->Unit(benchmark::kMicrosecond);

// What the scaling is held to: copying the same number of 32-bit pixels, row by row into the window.
static void BM_copy_frame(benchmark::State &state) {
  int w = int(state.range(0)), h = int(state.range(1));
  std::vector<uint32_t> row(size_t(w), 0xFF102030u);
  page_buffer out(size_t(w) * h);
  for (auto _ : state) {
    for (int i = 0; i < h; i++) std::memcpy(out.data() + size_t(i) * w, row.data(), size_t(w) * 4);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_copy_frame)->Args({1280, 960})->Args({1440, 1080})->Unit(benchmark::kMicrosecond);

#if defined(__x86_64__)
// The floor the scaling is at once its instructions are few: the same rows streamed around the cache
// from one row in L1, as the scaling's stores are (the copy above keeps a frame this size in the cache).
__attribute__((target("avx2"))) static void stream_rows(const uint32_t *row, int w, int h, uint32_t *out) {
  for (int i = 0; i < h; i++)
    for (int k = 0; k + 8 <= w; k += 8)
      _mm256_stream_si256(reinterpret_cast<__m256i *>(out + size_t(i) * w + k),
                          _mm256_load_si256(reinterpret_cast<const __m256i *>(row + k)));
  _mm_sfence();
}

static void BM_stream_frame(benchmark::State &state) {
  if (!__builtin_cpu_supports("avx2")) return state.SkipWithError("no AVX2");
  int w = int(state.range(0)), h = int(state.range(1));
  page_buffer row{size_t(w)}, out{size_t(w) * h};
  for (int k = 0; k < w; k++) row.data()[k] = 0xFF102030u;
  for (auto _ : state) {
    stream_rows(row.data(), w, h, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_stream_frame)->Args({1280, 960})->Args({1440, 1080})->Unit(benchmark::kMicrosecond);
#endif
