// One frame of each scene, as the show draws it; the counter pixel_time is the time per screen pixel.
#include <benchmark/benchmark.h>

#include "cpu.h"
#include "display/screen.h"
#include "display/tables.h"
#include "reference/reference.h"
#include "scenes/scene_flag_plasma.h"
#include "scenes/scene_grey_tunnel.h"
#include "scenes/scene_rotozoom.h"
#include "scenes/scene_warp_tunnel.h"
#include "scenes/scene_wave_bands.h"
#include "scenes/scene_wave_plaid.h"
#include "scenes/tile_grid.h"

// Times the scenes' drawing functions and their reference counterparts at one frame per iteration,
// and the tile grid on its own. One template serves all six scenes and their references: it has
// both sets of tables built, picks the processor path, then cycles through the frame numbers. The
// static flag here makes the tables a one-time cost, paid before the timed loop of whichever scene
// benchmark runs first. The tile grid benchmarks take neither step and advance a time value
// instead of a frame number.
static void tables_once(void) {
  static bool done = false;
  if (!done) {
    precompute_tables();
    ref_precompute_tables();
  }
  done = true;
}

// Runs draw(k) over the scene's frames in turn, so that every frame's work is in the average; the
// argument avx2 chooses the vector path (0 for the portable one).
template <void (*draw)(int), int frames>
static void BM_scene_frame(benchmark::State &state) {
  tables_once();
  // A refused path ends the run as skipped with an error, so no portable timing can appear under
  // the avx2 label.
  if (!cpu_use_path(state.range(0) ? CPU_AVX2 : CPU_PORTABLE)) {
    state.SkipWithError("this processor has no AVX2");
    return;
  }
  int k = 0;
  for (auto _ : state) {
    draw(k);
    // Together these two make the compiler treat the drawn pixels as used, so it cannot drop or
    // postpone the stores between iterations.
    benchmark::DoNotOptimize(frame_buffer[0]);
    benchmark::ClobberMemory();
    k = k + 1 == frames ? 0 : k + 1;
  }
  // The rate is pixels times iterations over time, and kInvert turns it into time per pixel: a 640
  // us frame over 64000 pixels reads as 10 ns.
  state.counters["pixel_time"] = benchmark::Counter(
      double(SCREEN_PIXELS), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Gives the reference the void(int) shape the template takes; finding the angle from k falls
// inside the timed loop.
static void ref_draw_rotozoom_frame_k(int k) { ref_draw_rotozoom_frame(rotozoom_frame_angle(k)); }

BENCHMARK_TEMPLATE(BM_scene_frame, draw_grey_tunnel_frame, GREY_TUNNEL_FRAMES)
    ->Name("grey_tunnel")
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"avx2"});
BENCHMARK_TEMPLATE(BM_scene_frame, draw_wave_plaid_frame, WAVE_PLAID_FRAMES)
    ->Name("wave_plaid")
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"avx2"});
BENCHMARK_TEMPLATE(BM_scene_frame, draw_flag_plasma_frame, FLAG_PLASMA_FRAMES)
    ->Name("flag_plasma")
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"avx2"});
BENCHMARK_TEMPLATE(BM_scene_frame, draw_warp_tunnel_frame, WARP_TUNNEL_FRAMES)
    ->Name("warp_tunnel")
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"avx2"});
BENCHMARK_TEMPLATE(BM_scene_frame, draw_wave_bands_frame, WAVE_BANDS_FRAMES)
    ->Name("wave_bands")
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"avx2"});
BENCHMARK_TEMPLATE(BM_scene_frame, draw_rotozoom_frame_number, ROTOZOOM_FRAMES)
    ->Name("rotozoom")
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"avx2"});

// The straightforward versions the tests hold the scenes to, for the ratio of the two in one run.
BENCHMARK_TEMPLATE(BM_scene_frame, ref_draw_grey_tunnel_frame, GREY_TUNNEL_FRAMES)->Name("ref_grey_tunnel")->Arg(0);
// The references still need an Arg, because BM_scene_frame reads range(0).
BENCHMARK_TEMPLATE(BM_scene_frame, ref_draw_wave_plaid_frame, WAVE_PLAID_FRAMES)->Name("ref_wave_plaid")->Arg(0);
BENCHMARK_TEMPLATE(BM_scene_frame, ref_draw_flag_plasma_frame, FLAG_PLASMA_FRAMES)->Name("ref_flag_plasma")->Arg(0);
BENCHMARK_TEMPLATE(BM_scene_frame, ref_draw_warp_tunnel_frame, WARP_TUNNEL_FRAMES)->Name("ref_warp_tunnel")->Arg(0);
BENCHMARK_TEMPLATE(BM_scene_frame, ref_draw_wave_bands_frame, WAVE_BANDS_FRAMES)->Name("ref_wave_bands")->Arg(0);
BENCHMARK_TEMPLATE(BM_scene_frame, ref_draw_rotozoom_frame_k, ROTOZOOM_FRAMES)->Name("ref_rotozoom")->Arg(0);

static void BM_draw_tile_grid(benchmark::State &state) {
  const tile_grid &grid = state.range(0) ? GRID_LOGO : GRID_FLAG;
  int T = 0;
  for (auto _ : state) {
    draw_tile_grid(grid, tile_grid_turn(T));
    benchmark::ClobberMemory();
    // T runs 0, 20, ... 3980 and back to 0, so 200 different turns are averaged.
    T = T + 20 == 4000 ? 0 : T + 20;
  }
}
BENCHMARK(BM_draw_tile_grid)->Arg(0)->Arg(1)->ArgNames({"logo"});

static void BM_ref_draw_tile_grid(benchmark::State &state) {
  const tile_grid &grid = state.range(0) ? GRID_LOGO : GRID_FLAG;
  int T = 0;
  for (auto _ : state) {
    // The reference takes the grid's fields one by one, so both benchmarks draw the same cells at
    // the same turns.
    ref_draw_tile_grid(grid.cells, grid.columns, grid.rows, grid.distance, tile_grid_turn(T));
    benchmark::ClobberMemory();
    T = T + 20 == 4000 ? 0 : T + 20;
  }
}
BENCHMARK(BM_ref_draw_tile_grid)->Arg(0)->Arg(1)->ArgNames({"logo"});
