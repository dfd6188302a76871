// The system's steady clock, as the show clock and the host's own timed waits read it, and a thread's CPU time.
#pragma once
#include <ctime>

// Milliseconds on CLOCK_MONOTONIC.
double monotonic_ms(void);
// That clock's reading at ms (as monotonic_ms counts), for absolute waits such as a timed condition wait.
timespec monotonic_at(double ms);
// Sleeps until monotonic_ms() has reached ms.
void monotonic_sleep_until(double ms);
// Milliseconds of CPU time the calling thread has used.
double thread_cpu_ms(void);
