#include "vga_mode.h"

#include "frame.h"
#include "sys.h"
#include "vga.h"
#include "vid.h"

static int mode = VGA_MODE_TEXT;
static void (*text_mode_hook)(void);

void vga_on_text_mode(void (*leaving_13h)(void)) { text_mode_hook = leaving_13h; }

// A fatal line is written in text mode, so that no window or terminal picture covers it.
static void back_to_text(void) { vga_set_mode(VGA_MODE_TEXT); }

void vga_set_mode(int new_mode) {
  if (new_mode == VGA_MODE_13H) {
    sys_on_fatal(back_to_text);
    vga_power_on_13h();
    if (mode != VGA_MODE_13H) vid_open();
    mode = new_mode;
  } else if (new_mode == VGA_MODE_TEXT) {
    if (mode == VGA_MODE_13H && text_mode_hook) text_mode_hook();
    if (mode == VGA_MODE_13H) frame_skip_lands_at_show_end();
    if (mode == VGA_MODE_13H) vid_close();
    mode = new_mode;
  }
}
