// The processor under the show: which vector instructions the computed scenes may use, and how many
// processors the process may run on.
#pragma once

// The ways a scene computes its rows: plain C++ that any processor runs, or AVX2 (x86-64 only).
enum cpu_path { CPU_PORTABLE, CPU_AVX2 };

// The path the scenes take: the best this processor runs, unless cpu_use_path chose another.
cpu_path cpu_vector_path(void);
// From the next frame on the scenes take path; false, and nothing changes, if this processor cannot run it.
bool cpu_use_path(cpu_path path);
// "portable" or "avx2".
const char *cpu_path_name(cpu_path path);
// The processors this process may run on (at least 1).
int cpu_cores(void);
// Of those, how many no other work is using now, as far as the system tells (at least 1): the cores less
// the threads of other processes that are running or waiting to run.
int cpu_idle_cores(void);
