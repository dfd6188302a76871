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
static bool at_end;

void restart_soon(void) {
  asked = true;
  sys_on_poll(restart_if_asked);
}

void restart_at_end(bool on) {
  at_end = on;
  vga_on_text_mode(on ? restart_if_show_ends : nullptr);
}

void restart_if_asked(void) {
  if (!asked || sys_leaving()) return;
  asked = false;
  throw restart_order{};
}

void restart_if_show_ends(void) {
  // No frame yet: the show is ending at its start (Escape), which is a way out and not an end.
  if (!at_end || sys_leaving() || frame_count() == 0) return;
  throw restart_order{};
}

void restart_reset(void) {
  asked = false;
  ahead_drop();  // before the show's memory is made afresh: no thread reads it meanwhile
  sound_reset();
  vga_restart();
  vid_restart();
  clock_restart();
  frame_restart();
}
