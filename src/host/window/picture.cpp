// What both presenters share: where the picture goes, its colours, and the overlay over it.
#include <algorithm>

#include "layout/fit.h"
#include "options/options.h"
#include "player/player.h"
#include "window/presenter.h"

SDL_Rect window_picture_rect(int w, int h) {
  fit_rect r = host_opt.square_pixels ? fit_aspect(w, h, VGA_WIDTH, VGA_HEIGHT)
                                      : fit_aspect(w, h, MONITOR_ASPECT_W, MONITOR_ASPECT_H);
  return SDL_Rect{r.x, r.y, r.w, r.h};
}

void window_palette(const window_picture *picture, uint32_t argb[256]) {
  for (int i = 0; i < 256; i++) {
    const uint8_t *e = picture->dac + 3 * i;
    argb[i] = 0xFF000000u | uint32_t(dac_to_8bit(e[0])) << 16 | uint32_t(dac_to_8bit(e[1])) << 8 | dac_to_8bit(e[2]);
  }
}

void window_draw_overlay(const window_overlay &overlay, int w, int h,
                         void (*put)(int slot, const overlay_image &image, int x, int y)) {
  // The window's thread's alone: its images keep their memory between frames.
  static overlay_layout layout;
  static overlay_image bar;
  static const overlay_image none;
  const show_parts &parts = player_parts();
  overlay_lay_out(overlay.state, w, h, &layout);
  int bar_top = h;
  if (overlay.controller) {
    controller_layout l = controller_lay_out(w, h);
    controller_render(l, parts, overlay.view, &bar);
    bar_top = overlay.view.pointer_x >= 0 ? l.top : l.seek_top;  // clear of the part named above the bar
    put(3, bar, 0, l.top);
  } else {
    put(3, none, 0, 0);
  }
  // The figures sit on the controller while it shows, not under it.
  int figures_y = std::min(layout.figures_y, bar_top - layout.figures_image.h);
  put(0, layout.figures ? layout.figures_image : none, layout.figures_x, figures_y);
  put(1, layout.help ? layout.help_image : none, layout.help_x, layout.help_y);
  put(2, layout.message ? layout.message_image : none, layout.message_x, layout.message_y);
}
