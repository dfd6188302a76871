#include "cpu.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <cstdio>
#include <thread>

static bool runs(cpu_path path) {
  if (path == CPU_PORTABLE) return true;
#if defined(__x86_64__)
  // The compiler's check includes the system's saving of the 256-bit registers.
  if (path == CPU_AVX2) return __builtin_cpu_supports("avx2");
#endif
  return false;
}

static cpu_path best_path(void) { return runs(CPU_AVX2) ? CPU_AVX2 : CPU_PORTABLE; }

// Chosen before main, so that worker threads only ever read it.
static cpu_path chosen = best_path();

cpu_path cpu_vector_path(void) { return chosen; }

bool cpu_use_path(cpu_path path) {
  if (!runs(path)) return false;
  chosen = path;
  return true;
}

const char *cpu_path_name(cpu_path path) { return path == CPU_AVX2 ? "avx2" : "portable"; }

int cpu_cores(void) {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
  unsigned n = std::thread::hardware_concurrency();  // the processors online
  return n > 0 ? int(n) : 1;
}

int cpu_idle_cores(void) {
  const int cores = cpu_cores();
  int running = 0;
#if defined(__linux__)
  // Its fourth field: the threads running or ready to run now, this one among them, over all threads.
  if (FILE *f = std::fopen("/proc/loadavg", "re")) {
    if (std::fscanf(f, "%*s %*s %*s %d/", &running) != 1) running = 0;
    std::fclose(f);
  }
#endif
  const int idle = cores - (running > 1 ? running - 1 : 0);
  return idle > 1 ? idle : 1;
}
