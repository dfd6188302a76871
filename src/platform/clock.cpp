#include "platform/clock.h"

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "platform/sys.h"
#include "platform/vid.h"

static bool virtual_clock;
static bool pacing = true;
static double frame_ms = 1000.0 / 70.0;
static int64_t waited_ms;     // virtual: sum of all waits
static int64_t frames_shown;  // virtual: scene frames so far
static double due_ms;         // real: when the next scene frame may be shown
static timespec start;
static void (*listener)(double);

void clock_set_listener(void (*on_advance)(double)) { listener = on_advance; }

static double since_start_ms(void) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec - start.tv_sec) * 1000.0 + double(now.tv_nsec - start.tv_nsec) / 1e6;
}

// Sleeps until show time target_ms, waking at least every few ms so that the display stays responsive.
static void sleep_until(double target_ms) {
  for (;;) {
    sys_poll();
    vid_idle();
    double left = target_ms - since_start_ms();
    if (left <= 0) return;
    double chunk = left > 4.0 ? 4.0 : left;
    double wake = since_start_ms() + chunk;
    timespec ts = start;
    int64_t ns = int64_t(wake * 1e6);
    ts.tv_sec += ns / 1000000000;
    ts.tv_nsec += ns % 1000000000;
    if (ts.tv_nsec >= 1000000000) {
      ts.tv_sec++;
      ts.tv_nsec -= 1000000000;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
  }
}

void clock_init(bool virtual_time, double fps, bool paced) {
  virtual_clock = virtual_time;
  pacing = paced;
  frame_ms = 1000.0 / fps;
  waited_ms = 0;
  frames_shown = 0;
  due_ms = 0;
  clock_gettime(CLOCK_MONOTONIC, &start);
}

double clock_real_ms(void) { return since_start_ms(); }

double clock_show_ms(void) {
  if (virtual_clock) return double(waited_ms) + double(frames_shown) * frame_ms;
  return since_start_ms();
}

void wait_ms(int ms) {
  sys_poll();
  if (ms <= 0) return;
  if (virtual_clock) {
    waited_ms += ms;
    if (listener) listener(clock_show_ms());
    return;
  }
  // A wait that starts late still lasts its full length; the frames after it are due from its end.
  double now = since_start_ms();
  if (due_ms < now) due_ms = now;
  due_ms += ms;
  sleep_until(due_ms);
}

void clock_frame_due(bool scene_frame, bool first_of_scene) {
  if (virtual_clock) return;
  double now = since_start_ms();
  // Frame k of a scene is due k/fps after the scene's first frame, so a first frame that comes late (it had
  // to be computed after a hold) moves its scene's due times; a later frame that comes late does not, and
  // the frames after it catch up, so that the scene keeps its length and its place against the music.
  if (!pacing || !scene_frame || first_of_scene) {
    if (due_ms < now) due_ms = now;
    if (!pacing) return;
  }
  // A picture that follows a scene waits too: the scene's last frame gets its whole period.
  sleep_until(due_ms);
}

void clock_frame_shown(void) {
  if (virtual_clock) {
    frames_shown++;
    if (listener) listener(clock_show_ms());
    return;
  }
  // Due times step from the previous due time, not from now: a late frame does not push the rest back.
  due_ms += frame_ms;
  if (!pacing) due_ms = since_start_ms();
}
