/*
 * Times a complete rebuild of the lookup tables, by the show's code and by the reference version,
 * so one run gives their ratio.
 */
#include <benchmark/benchmark.h>

#include "display/tables.h"
#include "reference/reference.h"

// The vector path and thread count are whatever is current, as neither is set here.
static void BM_precompute_tables(benchmark::State &state) {
  for (auto _ : state) {
    precompute_tables();
    benchmark::DoNotOptimize(tunnel_table[0]);
  }
}
BENCHMARK(BM_precompute_tables)->Unit(benchmark::kMillisecond);

static void BM_ref_precompute_tables(benchmark::State &state) {
  for (auto _ : state) {
    ref_precompute_tables();
    benchmark::DoNotOptimize(ref_tunnel_table[0]);
  }
}
BENCHMARK(BM_ref_precompute_tables)->Unit(benchmark::kMillisecond);
