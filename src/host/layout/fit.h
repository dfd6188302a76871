// Where the picture goes on an output: the largest rectangle of its shape, centred.
#pragma once

// The shape a VGA monitor gave the 320x200 mode: a 4:3 tube, each pixel 1.2 times as tall as wide.
enum { MONITOR_ASPECT_W = 4, MONITOR_ASPECT_H = 3 };

struct fit_rect {
  int x, y, w, h;
};

// The largest aspect_w:aspect_h rectangle inside a w x h output, its free side rounded to the nearest
// pixel, centred (the odd pixel of a margin on the right and bottom).
fit_rect fit_aspect(int w, int h, int aspect_w, int aspect_h);
