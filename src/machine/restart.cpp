#include "restart.h"

#include "ahead.h"
#include "clock.h"
#include "frame.h"
#include "sound.h"
#include "sys.h"
#include "vga.h"
#include "vga_mode.h"
#include "vid.h"

static bool asked;

// sys_poll's hook (once a restart was asked for): a restart if one is still asked for.
static void restart_if_asked(void) {
  if (!asked || sys_leaving()) return;
  asked = false;
  throw restart_order{};
}

// The mode switch's hook (while restart_at_end is on): a restart if the return to text mode now is the
// show's end.
static void restart_if_show_ends(void) {
  // No frame yet: the show is ending at its start (Escape), which is a way out and not an end.
  if (sys_leaving() || frame_count() == 0) return;
  throw restart_order{};
}

void restart_soon(void) {
  asked = true;
  sys_on_poll(restart_if_asked);
}

void restart_at_end(bool on) { vga_on_text_mode(on ? restart_if_show_ends : nullptr); }

void restart_reset(void) {
  asked = false;
  ahead_drop();  // before the show's memory is made afresh: no thread reads it meanwhile
  sound_reset();
  vga_restart();
  vid_restart();
  clock_restart();
  frame_restart();
}
