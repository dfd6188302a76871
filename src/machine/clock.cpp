#include "clock.h"

#include <atomic>
#include <cstdint>

#include "monotonic.h"
#include "sys.h"
#include "vid.h"

static const clock_source system_clock = {monotonic_ms, monotonic_sleep_until, thread_cpu_ms};
static const clock_source *source = &system_clock;
static bool virtual_clock;
static bool pacing = true;
static double frame_ms = 1000.0 / 70.0;
static int64_t waited_ms;     // virtual: sum of all waits
static int64_t frames_shown;  // virtual: scene frames so far
static double due_ms;         // real: when the next scene frame may be shown
// Where real show time is counted from, and its hold: written on the show's thread, read from any thread by
// clock_real_ms (the sound card's thread keeps its module to the clock).
static std::atomic<double> start_ms;  // real: the source's reading at the start, moved on by stops and holds
static void (*listener)(double);
static double stopped_at = -1;   // real: the source's reading as the show stopped, while it is stopped
static double seen_at, busy_at;  // real: the last reading, and the show's thread's CPU time then
static std::atomic<bool> held;   // real: show time stands still at held_ms
static std::atomic<double> held_ms;
static bool on_schedule;  // real: a skip runs: show time is due_ms, and nothing waits
static bool (*skip_through)(double end_ms);  // the skip's answer for a wait on the schedule
static double tick_ms = 4.0;  // real: the longest sleep between two looks at the display and the signals

// A stop that only its SIGCONT told of is taken to be as long as the show's thread was neither running nor
// sleeping its short ticks since it last read the clock; a shorter gap is the ticks and the scheduler's.
constexpr double UNSEEN_STOP_MIN_MS = 20;

void clock_use_source(const clock_source *s) { source = s ? s : &system_clock; }

void clock_set_listener(void (*on_advance)(double)) { listener = on_advance; }

void clock_set_tick_ms(double ms) { tick_ms = ms > 0 ? ms : 4.0; }

static double unseen_stop_ms(double now) {
  if (!source->busy_ms) return 0;
  double idle = (now - seen_at) - (source->busy_ms() - busy_at);
  return idle >= UNSEEN_STOP_MIN_MS ? idle : 0;
}

// A SIGCONT not yet accounted for is looked for at every reading of the clock, not only when the poll tells
// the listeners: the thread goes on from wherever it was stopped, and a reading it takes before its next
// poll would otherwise be the last one "before" the stop, which would then count as no stop at all.
static int continues_seen;

static void account_unseen_stop(double now) {
  int continues = sys_continues();
  if (continues == continues_seen) return;
  continues_seen = continues;
  // A stop that SIGTSTP told of is measured from its start (on_stop); a held clock does not move anyway.
  if (virtual_clock || held || stopped_at >= 0) return;
  start_ms = start_ms + unseen_stop_ms(now);
}

static double since_start_ms(void) {
  double now = source->now_ms();
  account_unseen_stop(now);
  seen_at = now;
  if (source->busy_ms) busy_at = source->busy_ms();
  return held ? held_ms.load() : seen_at - start_ms;
}

// Where show time is now: on the schedule, every frame and wait comes on time.
static double now_ms(void) { return on_schedule ? due_ms : since_start_ms(); }

// Real time is counted from start_ms: moving it on by the time stopped moves show time and every due time
// with it, so the frames after a stop keep their pace instead of catching up in a burst.
static void on_stop(bool stopping) {
  if (virtual_clock || held) {  // a held clock does not move, stopped or not
    continues_seen = sys_continues();
    return;
  }
  double now = source->now_ms();
  if (stopping) {
    stopped_at = now;
    return;
  }
  if (stopped_at < 0) {
    since_start_ms();  // a stop that only its SIGCONT told of, if it has not been seen already
    return;
  }
  // A load and a store, not +=: the show's thread is the only writer, and not every library has atomic<double>'s +=.
  start_ms = start_ms + (now - stopped_at);
  stopped_at = -1;
  continues_seen = sys_continues();  // the SIGCONT that ended this stop, accounted for here
}

// Sleeps until show time target_ms, waking at least every tick so that the display stays responsive; a
// held clock sleeps until it is let go, even for a target it has reached (a frame already late when the
// viewer paused stays unshown: the pause holds the frame on the screen). False if a skip began meanwhile.
static bool sleep_until(double target_ms) {
  for (;;) {
    sys_poll();
    if (on_schedule) return false;
    vid_idle();
    if (on_schedule) return false;
    double left = target_ms - since_start_ms();
    if (held) {
      left = tick_ms;
    } else if (left <= 0) {
      return true;
    }
    source->sleep_until_ms(seen_at + (left > tick_ms ? tick_ms : left));
  }
}

void clock_init(bool virtual_time, double fps, bool paced) {
  virtual_clock = virtual_time;
  pacing = paced;
  frame_ms = 1000.0 / fps;
  waited_ms = 0;
  frames_shown = 0;
  due_ms = 0;
  stopped_at = -1;
  held = false;
  on_schedule = false;
  continues_seen = sys_continues();
  start_ms = source->now_ms();
  since_start_ms();
  sys_on_stop(on_stop);
}

void clock_restart(void) {
  waited_ms = 0;
  frames_shown = 0;
  due_ms = 0;
  on_schedule = false;
  held_ms = 0;
  start_ms = source->now_ms();
  since_start_ms();
}

void clock_hold(bool hold) {
  if (virtual_clock || hold == held) return;
  if (hold) {
    held_ms = now_ms();
    held = true;
    return;
  }
  start_ms = source->now_ms() - held_ms;  // before the hold ends: no reader sees the old origin unheld
  held = false;
  since_start_ms();  // the hold is no stop that a lone SIGCONT should make up for
}

void clock_wait_while_held(void) {
  for (;;) {
    sys_poll();
    if (!held || on_schedule) return;
    vid_idle();
    source->sleep_until_ms(source->now_ms() + tick_ms);
  }
}

void clock_schedule_on(bool (*through)(double)) {
  skip_through = through;  // the virtual clock's waits ask too
  if (!virtual_clock) on_schedule = true;
}

void clock_schedule_off(double show_ms) {
  if (!on_schedule) return;
  on_schedule = false;
  if (held)
    held_ms = show_ms;
  else
    start_ms = source->now_ms() - show_ms;
  since_start_ms();
}

double clock_real_ms(void) {
  // From any thread: only the origin and the hold are read, none of the show's thread's own readings kept.
  if (held) return held_ms;
  return source->now_ms() - start_ms;
}

bool clock_is_virtual(void) { return virtual_clock; }

double clock_frame_period_ms(void) { return frame_ms; }

double clock_show_ms(void) {
  if (virtual_clock) return double(waited_ms) + double(frames_shown) * frame_ms;
  return now_ms();
}

void wait_ms(int ms) {
  sys_poll();
  if (ms <= 0) return;
  if (virtual_clock) {
    // A skip whose target lies within the wait ends there, showing the frame of that time first.
    if (skip_through) skip_through(clock_show_ms() + ms);
    waited_ms += ms;
    if (listener) listener(clock_show_ms());
    return;
  }
  // A wait that starts late still lasts its full length; the frames after it are due from its end.
  double now = now_ms();
  if (due_ms < now) due_ms = now;
  due_ms += ms;
  for (;;) {
    // A skip passes the whole wait at once, unless its target lies within it: then the rest is waited.
    if (on_schedule && skip_through && skip_through(due_ms)) return;
    if (sleep_until(due_ms)) return;
  }
}

double clock_frame_time(bool scene_frame, bool first_of_scene) {
  if (virtual_clock) return clock_show_ms();
  double now = now_ms();
  // Frame k of a scene is due k/fps after the scene's first frame, so a first frame that comes late (it had
  // to be computed after a hold) moves its scene's due times; a later frame that comes late does not, and
  // the frames after it catch up, so that the scene keeps its length and its place against the music.
  if (!pacing || !scene_frame || first_of_scene) {
    if (due_ms < now) due_ms = now;
  }
  return due_ms;
}

bool clock_frame_wait(void) {
  if (virtual_clock || on_schedule) return true;
  // Unpaced frames wait for nothing, except a held clock.
  if (!pacing && !held) return true;
  // A picture that follows a scene waits too: the scene's last frame gets its whole period.
  return sleep_until(due_ms);
}

void clock_frame_shown(void) {
  if (virtual_clock) {
    frames_shown++;
    if (listener) listener(clock_show_ms());
    return;
  }
  // Due times step from the previous due time, not from now: a late frame does not push the rest back.
  due_ms += frame_ms;
  if (!pacing) due_ms = now_ms();
}
