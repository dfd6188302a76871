// The steady clock on Windows: the performance counter, and a sleep to an absolute time on a waitable
// timer. A high-resolution timer (Windows 10 1803 on) wakes within a fraction of a millisecond; where there
// is none, an ordinary one with the system's timer at 1 ms. The last stretch before the due time is waited
// out on the counter, as a frame must not be late by a timer's granularity.
#include <windows.h>

#include <cstdint>

#include "monotonic.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

static double counter_ms_per_tick(void) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return 1000.0 / double(f.QuadPart);
}

double monotonic_ms(void) {
  static const double ms_per_tick = counter_ms_per_tick();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return double(now.QuadPart) * ms_per_tick;
}

// One timer a thread: a waitable timer wakes whoever waits on it, so threads never share one.
static HANDLE thread_timer(double *spin_ms) {
  static thread_local HANDLE timer;
  static thread_local double spin;
  if (!timer) {
    timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    spin = 0.1;
    if (!timer) {
      timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
      timeBeginPeriod(1);
      spin = 1.0;
    }
  }
  *spin_ms = spin;
  return timer;
}

void monotonic_sleep_until(double ms) {
  double spin_ms;
  HANDLE timer = thread_timer(&spin_ms);
  for (;;) {
    double left = ms - monotonic_ms();
    if (left <= 0) return;
    if (left <= spin_ms || !timer) {
      while (monotonic_ms() < ms) YieldProcessor();
      return;
    }
    LARGE_INTEGER due;
    due.QuadPart = -int64_t((left - spin_ms) * 10000.0);  // relative, in 100 ns
    if (!SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
      Sleep(DWORD(left));
      continue;
    }
    WaitForSingleObject(timer, INFINITE);
  }
}

// The clock reads this to make up for a stop that only SIGCONT told of; nothing stops a Windows process
// behind the show's back, so, as in a browser, its time counts as busy. (GetThreadTimes, read at every
// frame and tick, cost a paced show 0.34 s of CPU more under wine 8: 0.78 s in place of 0.44 s.)
double thread_cpu_ms(void) { return monotonic_ms(); }
