#include "frame.h"

#include <cstdio>

#include "clock.h"
#include "sys.h"
#include "vga.h"
#include "vid.h"

enum { MAX_LISTENERS = 4 };
static frame_listener listeners[MAX_LISTENERS];
static int listener_count;

void frame_add_listener(frame_listener listener) {
  if (listener_count < MAX_LISTENERS) listeners[listener_count++] = listener;
}

void end_of_frame(const char *name, int k) {
  sys_poll();
  bool scene_frame = k != FRAME_PICTURE;
  vid_frame_finished();
  clock_frame_due(scene_frame, k == 0);
  vid_present();
  if (listener_count > 0) {
    char label[96];
    if (scene_frame)
      std::snprintf(label, sizeof label, "%s %d", name, k);
    else
      std::snprintf(label, sizeof label, "picture %s", name);
    double ms = clock_show_ms();
    for (int i = 0; i < listener_count; i++) listeners[i](label, vga_memory, vga_dac, ms);
  }
  if (scene_frame) clock_frame_shown();
}
