#include "frame.h"

#include <cstdio>
#include <cstring>

#include "clock.h"
#include "sys.h"
#include "vga.h"
#include "vid.h"

enum { MAX_LISTENERS = 4 };
static frame_listener listeners[MAX_LISTENERS];
static int listener_count;
static frame_schedule_listener schedule_listener;

static long frames_finished;  // in the running order since its start
static long shown_number = -1;

// A frame of the running order as end_of_frame was given it.
struct frame_name {
  const char *name;
  int k;
  long number;
};
static frame_name last_shown;  // name null before the first

static bool skipping;
static double skip_until;
// A frame's due time is a sum of frame periods that can lie a hair past the time it stands for: the target
// 4700 ms is wave_plaid 175, due at 4700.000000000003 on the real clock's schedule, not the frame before it.
constexpr double SKIP_SLACK_MS = 1e-6;
// Frames due up to here are at or before the skip's target.
static double skip_reach(void) { return skip_until + SKIP_SLACK_MS; }
static frame_skip_stop skip_stop;
// The last frame a skip passed over: the one to show if the next comes after the target.
static bool kept;
static frame_name kept_name;
static uint8_t kept_pixels[VGA_PIXELS], kept_dac[VGA_DAC_BYTES];

void frame_add_listener(frame_listener listener) {
  if (listener_count == MAX_LISTENERS) sys_table_full("frame listeners", MAX_LISTENERS);
  listeners[listener_count++] = listener;
}

void frame_set_schedule_listener(frame_schedule_listener listener) { schedule_listener = listener; }

long frame_shown_number(void) { return shown_number; }

long frame_count(void) { return frames_finished; }

bool frame_skipping(void) { return skipping; }

static bool skip_through(double end_ms);

void frame_skip(double until_ms, frame_skip_stop stop) {
  skipping = true;
  skip_until = until_ms;
  skip_stop = stop;
  kept = false;
  clock_schedule_on(skip_through);
}

void frame_restart(void) {
  skipping = false;
  kept = false;
  frames_finished = 0;
  shown_number = -1;
  last_shown = {};
}

// Presents these pixels as the named frame and tells the listeners, with show time ms.
static void show(const frame_name &f, const uint8_t *pixels, const uint8_t *dac, double ms) {
  shown_number = f.number;  // already while the display presents it
  last_shown = f;
  if (pixels == vga_memory)
    vid_present();
  else
    vid_present_kept(pixels, dac);
  if (listener_count > 0) {
    char label[96];
    if (f.k != FRAME_PICTURE)
      std::snprintf(label, sizeof label, "%s %d", f.name, f.k);
    else
      std::snprintf(label, sizeof label, "picture %s", f.name);
    for (int i = 0; i < listener_count; i++) listeners[i](label, pixels, dac, ms);
  }
}

// The skip has reached its target time: the clock goes on from there, showing what an unbroken run shows
// then: the last frame passed over, or when none was, the one still on the screen, shown again at the new
// time (unless the next one is already drawn over it in video memory).
static void end_skip_at_target(void) {
  skipping = false;
  clock_schedule_off(skip_until);
  // The virtual clock is still where the frame or wait that passed the target began.
  double ms = clock_is_virtual() ? skip_until : clock_show_ms();
  if (kept)
    show(kept_name, kept_pixels, kept_dac, ms);
  else if (last_shown.name && !vid_frame_is_waiting())
    show(last_shown, vga_memory, vga_dac, ms);
  kept = false;
}

void frame_skip_lands_at_show_end(void) {
  while (skipping && !sys_leaving()) {
    skip_until = clock_show_ms();  // where the schedule stands: the end of the last hold
    end_skip_at_target();
    vid_idle();
    clock_wait_while_held();  // a paused player holds the last frame here until it goes on, steps or seeks
    sys_poll();               // a restart asked for meanwhile leaves from here
  }
}

// For a wait on the schedule that ends at end_ms: true if the skip goes on past it; false if its target lies
// within the wait, where it has ended, showing the frame of that time.
static bool skip_through(double end_ms) {
  if (!skipping) return false;
  if (end_ms <= skip_reach()) return true;
  end_skip_at_target();
  return false;
}

void end_of_frame(const char *name, int k) {
  // Finished first: whoever acts at the poll (the player's pause) sees a frame that waits for its time.
  vid_frame_finished();
  sys_poll();
  bool scene_frame = k != FRAME_PICTURE;
  frame_name f = {name, k, frames_finished++};
  double due = clock_frame_time(scene_frame, k == 0);
  if (schedule_listener) schedule_listener(f.number, name, k, due);
  bool landed = false;  // a skip ended at this frame: shown at once, its time being now
  double stamp = -1;    // the show time it is shown at, when that is not the clock's
  for (;;) {
    if (skipping) {
      // On the virtual clock a scene frame is the one at the target when its period holds it; a picture's
      // hold is a wait, which tells (skip_through).
      bool covers =
          clock_is_virtual() && scene_frame && due <= skip_reach() && due + clock_frame_period_ms() > skip_reach();
      if (skip_stop && skip_stop(f.number, name, k)) {
        skipping = false;
        kept = false;
        clock_schedule_off(due);
        landed = true;
      } else if (covers) {
        skipping = false;
        kept = false;
        landed = true;
        stamp = skip_until;
      } else if (due <= skip_reach()) {
        // Passed over; kept in case it is the one on the screen at the target time.
        kept = true;
        kept_name = f;
        std::memcpy(kept_pixels, vga_memory, sizeof kept_pixels);
        std::memcpy(kept_dac, vga_dac, sizeof kept_dac);
        if (scene_frame) clock_frame_shown();
        return;
      } else {
        end_skip_at_target();  // and this frame waits for its time as in an unbroken run
      }
    }
    if (landed || clock_frame_wait()) break;
    // A skip began while this frame waited: it is the skip's first frame.
  }
  show(f, vga_memory, vga_dac, stamp >= 0 ? stamp : clock_show_ms());
  if (scene_frame) clock_frame_shown();
}
