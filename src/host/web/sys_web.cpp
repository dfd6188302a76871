// The steady clock in a browser: performance.now(), and a sleep that hands the page back to the browser.
// emscripten_sleep is the one point where the show's thread yields: Asyncify unwinds the show's stack to the
// browser's event loop and winds it back on the timer, so that the show's straight-line code stays as it is.
#include <emscripten.h>

#include <cmath>
#include <cstdint>

#include "monotonic.h"

double monotonic_ms(void) { return emscripten_get_now(); }

timespec monotonic_at(double ms) {
  int64_t ns = int64_t(std::ceil(ms * 1e6));
  timespec t;
  t.tv_sec = time_t(ns / 1000000000);
  t.tv_nsec = long(ns % 1000000000);
  return t;
}

// A browser's timer fires late rather than early, by a fraction of a millisecond or so, and counts in whole
// milliseconds: it is set for the whole milliseconds there are, and what is left under one is waited out here,
// so that a frame is not shown a millisecond late for the timer's sake.
void monotonic_sleep_until(double ms) {
  double left = ms - emscripten_get_now();
  if (left >= 1.0) {
    emscripten_sleep(unsigned(left));
    return;
  }
  while (emscripten_get_now() < ms) {
  }
}

// The page's one thread never stops behind the show's back: its time counts as busy.
double thread_cpu_ms(void) { return emscripten_get_now(); }
