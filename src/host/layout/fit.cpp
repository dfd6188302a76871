/*
 * Compares shapes by cross-multiplying in 64 bits, without fractions or overflow.
 */
#include "layout/fit.h"

#include <cstdint>

fit_rect fit_aspect(int w, int h, int aspect_w, int aspect_h) {
  fit_rect r;
  if (int64_t(w) * aspect_h > int64_t(h) * aspect_w) {
    r.h = h;
    // 200 high at 4:3: (1600 + 3) / 6 = 267.
    r.w = int((int64_t(h) * aspect_w * 2 + aspect_h) / (2 * aspect_h));
  } else {
    r.w = w;
    r.h = int((int64_t(w) * aspect_h * 2 + aspect_w) / (2 * aspect_w));
  }
  r.x = (w - r.w) / 2;
  r.y = (h - r.h) / 2;
  return r;
}
