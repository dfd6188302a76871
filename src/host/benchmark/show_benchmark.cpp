#include "benchmark/show_benchmark.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ahead.h"
#include "cpu.h"
#include "display/screen.h"
#include "display/tables.h"
#include "monotonic.h"
#include "options/options.h"
#include "rows.h"
#include "scenes/scene_flag_plasma.h"
#include "scenes/scene_grey_tunnel.h"
#include "scenes/scene_rotozoom.h"
#include "scenes/scene_warp_tunnel.h"
#include "scenes/scene_wave_bands.h"
#include "scenes/scene_wave_plaid.h"
#include "show/show.h"

enum { MAX_REPEAT = 1000, BENCH_SCENES = 6 };
static const double WARM_UP_MS = 100;

struct bench_scene {
  const char *name;
  int frames;
  void (*draw)(int k);
};
static const bench_scene scenes[BENCH_SCENES] = {
    {"grey_tunnel", GREY_TUNNEL_FRAMES, draw_grey_tunnel_frame},
    {"wave_plaid", WAVE_PLAID_FRAMES, draw_wave_plaid_frame},
    {"flag_plasma", FLAG_PLASMA_FRAMES, draw_flag_plasma_frame},
    {"warp_tunnel", WARP_TUNNEL_FRAMES, draw_warp_tunnel_frame},
    {"wave_bands", WAVE_BANDS_FRAMES, draw_wave_bands_frame},
    {"rotozoom", ROTOZOOM_FRAMES, draw_rotozoom_frame_number},
};

// One way of computing's figures: ms for the tables, for each scene's frames and for all of them, per run.
// On more than one thread either each frame's rows are shared out (the tables' too), as a paced show with
// --threads draws them, or whole frames are drawn on the threads at once, as a headless show, a recording
// and an unpaced show draw them (the tables, made before any frame, on one thread).
struct bench_times {
  int threads;
  bool whole_frames;
  double tables[MAX_REPEAT], scene[BENCH_SCENES][MAX_REPEAT], show[MAX_REPEAT];
};

static double median_of(const double *values, int n) {
  double sorted[MAX_REPEAT];
  std::copy(values, values + n, sorted);
  std::sort(sorted, sorted + n);
  return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}
static double best_of(const double *values, int n) { return *std::min_element(values, values + n); }

// Run r computes what the show computes, in its order: the tables, then every frame of every scene.
static void measure(bench_times *times, int r) {
  rows_set_threads(times->whole_frames ? 1 : times->threads);
  ahead_set_threads(times->whole_frames ? times->threads : 1);
  {
    double start = monotonic_ms();
    precompute_tables();
    double at = monotonic_ms();
    times->tables[r] = at - start;
    times->show[r] = 0;
    for (int s = 0; s < BENCH_SCENES; s++) {
      if (times->whole_frames)
        for (int k = 0; k < scenes[s].frames; k++) frame_draw(scenes[s].draw, k, scenes[s].frames);
      else
        for (int k = 0; k < scenes[s].frames; k++) scenes[s].draw(k);
      double end = monotonic_ms();
      times->scene[s][r] = end - at;
      times->show[r] += end - at;
      at = end;
    }
  }
}

// The processor's name as the system gives it, or "unknown".
static void processor_name(char *name, size_t size) {
  std::snprintf(name, size, "unknown");
  FILE *f = std::fopen("/proc/cpuinfo", "r");
  if (!f) return;
  char line[512];
  while (std::fgets(line, sizeof line, f)) {
    const char *colon = std::strchr(line, ':');
    if (std::strncmp(line, "model name", 10) != 0 || !colon) continue;
    std::snprintf(name, size, "%s", colon + 1 + (colon[1] == ' '));
    name[std::strcspn(name, "\n")] = '\0';
    break;
  }
  std::fclose(f);
}

// The table's lines are built in line[], then printed without the padding at their end.
static char line[512];
static void add(const char *format, ...) __attribute__((format(printf, 1, 2)));
static void add(const char *format, ...) {
  size_t used = std::strlen(line);
  va_list args;
  va_start(args, format);
  std::vsnprintf(line + used, sizeof line - used, format, args);
  va_end(args);
}
static void end_line(void) {
  size_t n = std::strlen(line);
  while (n > 0 && line[n - 1] == ' ') line[--n] = '\0';
  std::puts(line);
  line[0] = '\0';
}

static void print_table(const char *processor, const bench_times *runs, int n_runs, int repeat) {
  std::printf("mode13 benchmark: the show's computing, %d run%s, median and best\n", repeat, repeat == 1 ? "" : "s");
  std::printf("machine: %s, %d cores, vector path %s\n\n", processor, cpu_cores(), cpu_path_name(cpu_vector_path()));
  add("%-12s %6s", "", "");
  for (int t = 0; t < n_runs; t++) {
    char head[64];
    std::snprintf(head, sizeof head, "%d thread%s%s", runs[t].threads, runs[t].threads == 1 ? "" : "s",
                  runs[t].threads == 1   ? ""
                  : runs[t].whole_frames ? ", whole frames"
                                         : ", rows shared");
    add("   %-37s", head);
  }
  end_line();
  add("%-12s %6s", "scene", "frames");
  for (int t = 0; t < n_runs; t++) add("   %9s %9s %8s %8s", "median ms", "best ms", "ns/pixel", "fps");
  end_line();
  for (int s = 0; s < BENCH_SCENES; s++) {
    add("%-12s %6d", scenes[s].name, scenes[s].frames);
    for (int t = 0; t < n_runs; t++) {
      double median = median_of(runs[t].scene[s], repeat) / scenes[s].frames;
      double best = best_of(runs[t].scene[s], repeat) / scenes[s].frames;
      add("   %9.4f %9.4f %8.3f %8.0f", median, best, median * 1e6 / double(SCREEN_PIXELS), 1000.0 / median);
    }
    end_line();
  }
  end_line();
  add("%-19s", "tables ms");
  for (int t = 0; t < n_runs; t++)
    add("   %9.3f %9.3f %17s", median_of(runs[t].tables, repeat), best_of(runs[t].tables, repeat), "");
  end_line();
  add("%-19s", "all frames ms");
  for (int t = 0; t < n_runs; t++)
    add("   %9.3f %9.3f %17s", median_of(runs[t].show, repeat), best_of(runs[t].show, repeat), "");
  end_line();
  std::printf("(all frames: the %d frames of the six scenes, without the tables)\n", SHOW_SCENE_FRAMES);
}

// A JSON string of text, which holds no character that needs more than a backslash.
static void print_json_string(const char *text) {
  std::putchar('"');
  for (const char *p = text; *p; p++) {
    if (*p == '"' || *p == '\\') std::putchar('\\');
    if (uint8_t(*p) >= 0x20) std::putchar(*p);
  }
  std::putchar('"');
}

static void print_json(const char *processor, const bench_times *runs, int n_runs, int repeat) {
  std::printf("{\"processor\": ");
  print_json_string(processor);
  std::printf(", \"cores\": %d, \"vector_path\": \"%s\", \"repeat\": %d, \"frames\": %d, \"runs\": [", cpu_cores(),
              cpu_path_name(cpu_vector_path()), repeat, SHOW_SCENE_FRAMES);
  for (int t = 0; t < n_runs; t++) {
    const bench_times &r = runs[t];
    std::printf("%s{\"threads\": %d, \"whole_frames\": %s, \"tables_ms\": {\"median\": %.4f, \"best\": %.4f}, ",
                t ? ", " : "", r.threads, r.whole_frames ? "true" : "false", median_of(r.tables, repeat),
                best_of(r.tables, repeat));
    std::printf("\"all_frames_ms\": {\"median\": %.4f, \"best\": %.4f}, \"scenes\": [", median_of(r.show, repeat),
                best_of(r.show, repeat));
    for (int s = 0; s < BENCH_SCENES; s++) {
      double median = median_of(r.scene[s], repeat) / scenes[s].frames;
      double best = best_of(r.scene[s], repeat) / scenes[s].frames;
      std::printf(
          "%s{\"name\": \"%s\", \"frames\": %d, \"median_ms\": %.5f, \"best_ms\": %.5f, "
          "\"ns_per_pixel\": %.4f, \"fps\": %.1f}",
          s ? ", " : "", scenes[s].name, scenes[s].frames, median, best, median * 1e6 / double(SCREEN_PIXELS),
          1000.0 / median);
    }
    std::printf("]}");
  }
  std::printf("]}\n");
}

int benchmark_run(void) {
  const int repeat = host_opt.repeat;
  // One thread, then N with the rows shared out and N with whole frames; static, for MAX_REPEAT runs of each.
  static bench_times runs[3];
  int n_runs = 0;
  runs[n_runs++] = {1, false, {}, {}, {}};
  if (host_opt.threads > 1) {
    runs[n_runs++] = {host_opt.threads, false, {}, {}, {}};
    runs[n_runs++] = {host_opt.threads, true, {}, {}, {}};
  }
  // Each thread count's runs follow one another, after untimed runs of at least WARM_UP_MS. Processors
  // that have been idle for a while come back slow (on this kind of shared, virtual machine a run at 15
  // threads just after a 50 ms pause took two to three times as long, all through, as the next ones), so
  // runs that took turns with another thread count measured that more than the computing.
  for (int t = 0; t < n_runs; t++) {
    const double warm_until = monotonic_ms() + WARM_UP_MS;
    do measure(&runs[t], 0);
    while (monotonic_ms() < warm_until);
    for (int r = 0; r < repeat; r++) measure(&runs[t], r);
  }
  char processor[256];
  processor_name(processor, sizeof processor);
  if (host_opt.json)
    print_json(processor, runs, n_runs, repeat);
  else
    print_table(processor, runs, n_runs, repeat);
  return 0;
}
