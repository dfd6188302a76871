// The system's steady clock, as the show clock and the host's own timed waits read it, and a thread's CPU time.
// One file a platform: monotonic.cpp (POSIX), win/monotonic_win.cpp, the web host's sys_web.cpp.
#pragma once

// Milliseconds on the system's monotonic clock (CLOCK_MONOTONIC, the performance counter).
double monotonic_ms(void);
// Sleeps until monotonic_ms() has reached ms.
void monotonic_sleep_until(double ms);
// Milliseconds of CPU time the calling thread has used.
double thread_cpu_ms(void);
