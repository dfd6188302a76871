// mode13 --benchmark: the show's computing alone, timed (the tables and every scene's frames, no output).
#pragma once

// Runs it host_opt.repeat times at one thread and at host_opt.threads, prints the table (or, with --json,
// one object) on standard output; returns the exit status, 0.
int benchmark_run(void);
