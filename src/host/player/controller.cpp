#include "player/controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Heights in font pixels, top down: the part's name above the bar, the seek bar, the row of the button and
// the time, a margin.
enum { NAME_H = OVERLAY_CELL_H + 2, SEEK_H = 9, ROW_H = OVERLAY_CELL_H + 2, FOOT_H = 1 };
enum { BUTTON_X = 3, BUTTON_W = 9, TEXT_X = BUTTON_X + BUTTON_W + 4 };

const uint32_t BACK = 0xA0000000u;  // the bar, black a little less than two thirds opaque
const uint32_t NAME_BOX = 0xC0000000u;
const uint32_t INK = 0xFFFFFFFFu, DIM = 0xFFB0B0B0u;
const uint32_t PLAYED = 0xFFE03030u, TO_PLAY = 0x80FFFFFFu, MARK = 0xFFF0F0F0u, KNOB = 0xFFFF5050u;

void fill(overlay_image *image, int x0, int y0, int x1, int y1, uint32_t argb) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, image->w), y1 = std::min(y1, image->h);
  for (int y = y0; y < y1; y++)
    std::fill_n(image->argb.data() + size_t(y) * size_t(image->w) + x0, std::max(0, x1 - x0), argb);
}

// The x of show time ms on a bar w pixels wide.
int x_of(double ms, const show_parts &parts, int w) { return int(std::lround(ms / parts.end_ms * w)); }

// A mark is a target as wide as it is drawn and a pixel either side.
int mark_reach(int scale) { return scale / 2 + 1; }

}  // namespace

controller_layout controller_lay_out(int w, int h) {
  controller_layout l;
  l.w = w;
  l.h = h;
  l.scale = std::clamp(w / 320, 1, 3);
  int u = l.scale;
  l.top = h - (NAME_H + SEEK_H + ROW_H + FOOT_H) * u;
  l.seek_top = l.top + (NAME_H - 2) * u;  // a little above the bar too: it is a thin target
  l.seek_bottom = l.top + (NAME_H + SEEK_H) * u;
  l.row_top = l.seek_bottom;
  l.button_right = (BUTTON_X + BUTTON_W + 2) * u;
  return l;
}

void controller_render(const controller_layout &l, const show_parts &parts, const controller_view &view,
                       overlay_image *image) {
  const int u = l.scale;
  image->w = l.w;
  image->h = l.h - l.top;
  image->argb.assign(size_t(image->w) * size_t(image->h), 0);
  const int bar = NAME_H * u;  // the bar's first row within the image
  fill(image, 0, bar, image->w, image->h, BACK);
  // The seek bar: played and to play, the parts' marks, the knob at the frame on the screen.
  int now = std::clamp(x_of(view.shown_ms, parts, l.w), 0, l.w);
  fill(image, 0, bar + 3 * u, now, bar + 6 * u, PLAYED);
  fill(image, now, bar + 3 * u, l.w, bar + 6 * u, TO_PLAY);
  for (const show_part &p : parts.part) {
    int x = x_of(p.start_ms, parts, l.w);
    fill(image, x - u / 2, bar + u, x - u / 2 + u, bar + 8 * u, MARK);
  }
  fill(image, now - 2 * u - u / 2, bar + 2 * u, now + 2 * u + u - u / 2, bar + 7 * u, KNOB);
  // The button: two bars while playing (a click pauses), a triangle while paused.
  int bx = BUTTON_X * u, by = bar + (SEEK_H + 2) * u, bh = 9 * u;
  if (view.paused) {
    for (int y = 0; y < bh; y++) {
      int half = bh / 2, reach = (half - std::abs(y - half)) * BUTTON_W * u / std::max(1, half);
      fill(image, bx, by + y, bx + std::max(u, reach), by + y + 1, INK);
    }
  } else {
    fill(image, bx + u, by, bx + 4 * u, by + bh, INK);
    fill(image, bx + 6 * u, by, bx + 9 * u, by + bh, INK);
  }
  char now_text[16], end_text[16], line[96];
  show_time_text(view.shown_ms, now_text, sizeof now_text);
  show_time_text(parts.end_ms, end_text, sizeof end_text);
  std::snprintf(line, sizeof line, "%s / %s", now_text, end_text);
  int text_y = bar + (SEEK_H + 1) * u;
  overlay_text(image, TEXT_X * u, text_y, line, u, INK);
  int name_x = TEXT_X * u + (int(std::strlen(line)) + 2) * OVERLAY_CELL_W * u;
  overlay_text(image, name_x, text_y, parts.part[part_at(parts, view.shown_ms)].name, u, DIM);
  // The part under the pointer, named above it, and the time there.
  if (view.pointer_x >= 0) {
    controller_hit at = controller_hit_test(l, parts, view.pointer_x, l.seek_top);
    char there[16], tip[64];
    show_time_text(at.ms, there, sizeof there);
    std::snprintf(tip, sizeof tip, "%s %s", parts.part[part_at(parts, at.ms)].name, there);
    int w = (int(std::strlen(tip)) * OVERLAY_CELL_W + 4) * u;
    int x = std::clamp(view.pointer_x - w / 2, 0, std::max(0, l.w - w));
    fill(image, x, 0, x + w, (NAME_H - 1) * u, NAME_BOX);
    overlay_text(image, x + 2 * u, u / 2, tip, u, INK);
  }
}

controller_hit controller_hit_test(const controller_layout &l, const show_parts &parts, int x, int y) {
  controller_hit hit;
  if (y < l.seek_top || y >= l.h) return hit;
  if (y >= l.seek_bottom) {
    hit.target = x < l.button_right ? CONTROLLER_PLAY : CONTROLLER_BAR;
    return hit;
  }
  hit.target = CONTROLLER_SEEK;
  x = std::clamp(x, 0, l.w - 1);
  int reach = mark_reach(l.scale) + 1, nearest = -1;
  for (int i = 0; i < PART_COUNT; i++) {
    int d = std::abs(x_of(parts.part[i].start_ms, parts, l.w) - x);
    if (d < reach) reach = d, nearest = i;
  }
  hit.ms = nearest >= 0 ? parts.part[nearest].start_ms : double(x) / double(l.w) * parts.end_ms;
  return hit;
}
