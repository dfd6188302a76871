// What the window costs a frame where there is no GPU: the CPU scaling into the window's pixels.
#include <benchmark/benchmark.h>

#include <vector>

#include "scale.h"

static void BM_scale_frame(benchmark::State &state) {
  scaling_mode mode = scaling_mode(state.range(0));
  int w = int(state.range(1)), h = int(state.range(2));
  std::vector<uint8_t> pixels(64000);
  for (int i = 0; i < 64000; i++) pixels[i] = uint8_t(i * 7 + i / 320);
  uint32_t argb[256];
  for (int i = 0; i < 256; i++) argb[i] = 0xFF000000u | uint32_t(i * 0x010305);
  std::vector<scale_tap> cols(w), rows(h);
  scale_axis(mode, 320, w, cols.data());
  scale_axis(mode, 200, h, rows.data());
  std::vector<uint32_t> out(size_t(w) * h);
  for (auto _ : state) {
    scale_frame(pixels.data(), argb, cols.data(), w, rows.data(), h, out.data(), w * 4);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_scale_frame)
    ->Args({SCALING_SHARP, 1280, 960})
    ->Args({SCALING_SHARP, 1440, 1080})
    ->Args({SCALING_NEAREST, 1280, 960})
    ->Args({SCALING_SMOOTH, 1280, 960})
    ->Unit(benchmark::kMicrosecond);
