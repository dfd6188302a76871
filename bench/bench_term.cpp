#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "display/screen.h"
#include "display/tables.h"
#include "vga.h"
#include "terminal/term_canvas.h"

// A tunnel frame like the scenes draw: rings and spokes that move with k, on the grey ramps.
static void tunnel_frame(int k, uint8_t *pixels) {
  for (int i = 0; i < VGA_PIXELS; i++) {
    uint32_t t = uint32_t(tunnel_table[i]);
    pixels[i] = uint8_t(((t >> 16) / 64 + uint32_t(k) * 3) ^ ((t & 0xffff) / 1024 + uint32_t(k)));
  }
}

struct bench_frames {
  uint8_t pixels[2][VGA_PIXELS];
  uint8_t dac[VGA_DAC_BYTES];
  bench_frames() {
    precompute_tables();
    load_ramp_palette(RAMP_GREY_BLUE);
    std::memcpy(dac, vga_dac, sizeof dac);
    tunnel_frame(0, pixels[0]);
    tunnel_frame(1, pixels[1]);
  }
};

static bench_frames &frames(void) {
  static bench_frames f;
  return f;
}

// The whole screen at 160x50 cells: clear and every cell, as after a start or a resize.
static void BM_term_encode_full_frame(benchmark::State &state) {
  bench_frames &f = frames();
  term_canvas canvas;
  term_canvas_layout(&canvas, 160, 50);
  std::string out(term_encode_bound(&canvas), '\0');
  size_t bytes = 0;
  for (auto _ : state) {
    term_canvas_forget(&canvas);
    bytes = term_encode_frame(&canvas, f.pixels[0], f.dac, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_term_encode_full_frame)->Unit(benchmark::kMicrosecond);

// One scene frame after the other at 160x50 cells: nearly every cell changes, no clear.
static void BM_term_encode_next_scene_frame(benchmark::State &state) {
  bench_frames &f = frames();
  term_canvas canvas;
  term_canvas_layout(&canvas, 160, 50);
  std::string out(term_encode_bound(&canvas), '\0');
  term_encode_frame(&canvas, f.pixels[0], f.dac, out.data());
  size_t bytes = 0;
  int k = 1;
  for (auto _ : state) {
    bytes = term_encode_frame(&canvas, f.pixels[k], f.dac, out.data());
    benchmark::DoNotOptimize(out.data());
    k ^= 1;
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_term_encode_next_scene_frame)->Unit(benchmark::kMicrosecond);
