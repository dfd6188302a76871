// What both presenters share: where the picture goes, its colours, and the overlay over it.
#include "layout/fit.h"
#include "options/options.h"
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

void window_draw_overlay(const overlay_state &state, int w, int h,
                         void (*put)(int slot, const overlay_image &image, int x, int y)) {
  static overlay_layout layout;  // the window's thread's alone: its images keep their memory between frames
  static const overlay_image none;
  overlay_lay_out(state, w, h, &layout);
  put(0, layout.figures ? layout.figures_image : none, layout.figures_x, layout.figures_y);
  put(1, layout.help ? layout.help_image : none, layout.help_x, layout.help_y);
}
