/*
 * Finishes a frame in fixed order: marked as waiting, paced, presented, traced, then counted by
 * the clock.
 */
#include "platform/frame.h"

#include <cstdio>

#include "platform/clock.h"
#include "platform/sys.h"
#include "platform/trace.h"
#include "platform/vga.h"
#include "platform/vid.h"

void end_of_frame(const char *name, int k) {
  sys_poll();
  bool scene_frame = k != FRAME_PICTURE;
  vid_frame_finished();
  clock_frame_due(scene_frame, k == 0);
  vid_present();
  char label[96];
  if (scene_frame)
    std::snprintf(label, sizeof label, "%s %d", name, k);
  else
    std::snprintf(label, sizeof label, "picture %s", name);
  trace_frame(label, vga_memory, vga_dac, clock_show_ms());
  // Comes after the trace, so a virtual-clock stamp leaves out this frame's own period.
  if (scene_frame) clock_frame_shown();
}
