// The steady clock in a browser: performance.now(), and a sleep that hands the page back to the browser.
// emscripten_sleep is the one point where the show's thread yields: Asyncify unwinds the show's stack to the
// browser's event loop and winds it back on the timer, so that the show's straight-line code stays as it is.
#include <emscripten.h>

#include "monotonic.h"

double monotonic_ms(void) { return emscripten_get_now(); }

// A browser fires a timer set from a timer no sooner than 4 ms on (the HTML rule for nested timers, and
// every sleep of the show is one), and a little later than asked. The show clock sleeps in ticks of 4 ms and
// then the last stretch to a frame's due time: a tick takes a timer, and a stretch shorter than that is
// waited out here, since a timer would make the frame up to 4 ms late.
static const double TIMER_TICK_MS = 3.9;

void monotonic_sleep_until(double ms) {
  double left = ms - emscripten_get_now();
  if (left >= TIMER_TICK_MS) {
    emscripten_sleep(unsigned(left));
    return;
  }
  while (emscripten_get_now() < ms) {
  }
}

// The page's one thread never stops behind the show's back: its time counts as busy.
double thread_cpu_ms(void) { return emscripten_get_now(); }
