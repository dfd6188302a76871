// The window's on-screen controller, as video players have it: along the picture's bottom edge, play/pause,
// the time of the total, and a seek bar across the picture's width with the show's parts marked on it (the
// part under the pointer named above it). Drawn by the window over its scaled picture, never into video
// memory; the window tells it where the pointer is and asks it what a click there does.
#pragma once

#include "overlay/overlay.h"
#include "player/parts.h"

// What it shows: the frame on the screen, the player's state, and the pointer over the seek bar.
struct controller_view {
  double shown_ms = 0;
  bool paused = false;
  int pointer_x = -1;  // the pointer's x in the picture while it is over the seek bar; -1 otherwise
};

// Its places over a picture of w x h output pixels, in the picture's pixels from its top left.
struct controller_layout {
  int w = 0, h = 0, scale = 1;
  int top = 0;                        // its image's top row; the image reaches the picture's bottom
  int seek_top = 0, seek_bottom = 0;  // the rows a click on the seek bar takes
  int row_top = 0, button_right = 0;  // the row of the button and the time; the button's right edge
};
controller_layout controller_lay_out(int w, int h);

// Draws it into *image, layout.w wide and from layout.top down to the picture's bottom (its top part clear
// but for the name of the part under the pointer).
void controller_render(const controller_layout &layout, const show_parts &parts, const controller_view &view,
                       overlay_image *image);

// What a click at (x, y) of the picture does.
enum controller_target {
  CONTROLLER_PICTURE,  // above the bar: the picture (a click pauses and goes on)
  CONTROLLER_BAR,      // the bar beside its button: nothing
  CONTROLLER_PLAY,     // the play/pause button
  CONTROLLER_SEEK,     // the seek bar: to ms
};
struct controller_hit {
  controller_target target = CONTROLLER_PICTURE;
  double ms = 0;
};
// On the seek bar, ms is the time under x across the picture's width, or on a part's mark, that part's start.
controller_hit controller_hit_test(const controller_layout &layout, const show_parts &parts, int x, int y);
