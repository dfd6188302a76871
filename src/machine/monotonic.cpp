/*
 * Reads the POSIX clocks as fractional milliseconds and sleeps to a deadline on the monotonic one.
 */
#include "monotonic.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <ctime>

double monotonic_ms(void) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

void monotonic_sleep_until(double ms) {
  int64_t ns = int64_t(std::ceil(ms * 1e6));  // never a little before
  timespec until;
  // 1500.25 ms becomes 1 s and 500250000 ns.
  until.tv_sec = time_t(ns / 1000000000);
  until.tv_nsec = long(ns % 1000000000);
  // The deadline is absolute, so a sleep interrupted by a signal resumes without lengthening the
  // wait.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

double thread_cpu_ms(void) {
  timespec used;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
  return double(used.tv_sec) * 1000.0 + double(used.tv_nsec) / 1e6;
}
