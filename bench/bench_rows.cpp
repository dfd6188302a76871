// What handing a frame's rows to the worker threads costs, and what the threads give a whole scene pass.
#include <benchmark/benchmark.h>

#include "display/tables.h"
#include "rows.h"
#include "scenes/scene_flag_plasma.h"
#include "scenes/scene_grey_tunnel.h"
#include "scenes/scene_warp_tunnel.h"
#include "scenes/scene_wave_bands.h"
#include "scenes/scene_wave_plaid.h"

static void no_rows(int, int, int) {}

// A job that draws nothing: the hand-over and the wait alone.
static void BM_rows_run_empty(benchmark::State &state) {
  rows_set_threads(int(state.range(0)));
  for (auto _ : state) rows_run(no_rows, 0, 200);
  rows_set_threads(1);
}
BENCHMARK(BM_rows_run_empty)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(15)->ArgNames({"threads"});

// Every frame of the five table scenes, as the show draws them one after the other.
static void BM_scene_frames_threads(benchmark::State &state) {
  precompute_tables();
  rows_set_threads(int(state.range(0)));
  for (auto _ : state) {
    for (int k = 0; k < GREY_TUNNEL_FRAMES; k++) draw_grey_tunnel_frame(k);
    for (int k = 0; k < WAVE_PLAID_FRAMES; k++) draw_wave_plaid_frame(k);
    for (int k = 0; k < FLAG_PLASMA_FRAMES; k++) draw_flag_plasma_frame(k);
    for (int k = 0; k < WARP_TUNNEL_FRAMES; k++) draw_warp_tunnel_frame(k);
    for (int k = 0; k < WAVE_BANDS_FRAMES; k++) draw_wave_bands_frame(k);
  }
  rows_set_threads(1);
}
BENCHMARK(BM_scene_frames_threads)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(15)
    ->ArgNames({"threads"})
    ->Unit(benchmark::kMillisecond);

static void BM_precompute_tables_threads(benchmark::State &state) {
  rows_set_threads(int(state.range(0)));
  for (auto _ : state) precompute_tables();
  rows_set_threads(1);
}
BENCHMARK(BM_precompute_tables_threads)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(15)
    ->ArgNames({"threads"})
    ->Unit(benchmark::kMillisecond);
