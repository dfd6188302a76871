// The window's controller: what a click at a place does, and what it draws where.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "player/controller.h"

namespace {

uint32_t pixel(const overlay_image &image, int x, int y) { return image.argb[size_t(y) * size_t(image.w) + size_t(x)]; }

bool any_visible_row(const overlay_image &image, int y0, int y1) {
  for (int y = y0; y < y1; y++)
    for (int x = 0; x < image.w; x++)
      if (pixel(image, x, y) >> 24) return true;
  return false;
}

}  // namespace

TEST(Controller, AClickOnTheSeekBarIsTheTimeAcrossTheWidthOrOnAMarkItsPart) {
  const show_parts parts = parts_at(70);
  for (int w : {1280, 960, 640, 320}) {
    SCOPED_TRACE(w);
    const int h = w * 3 / 4;
    controller_layout l = controller_lay_out(w, h);
    const int seek_y = (l.seek_top + l.seek_bottom) / 2, row_y = (l.seek_bottom + h) / 2;
    ASSERT_LT(l.top, l.seek_top);
    ASSERT_LT(l.seek_bottom, h);
    struct click {
      int x, y;
      controller_target target;
      double ms;  // for the seek bar
    };
    const int roto_x = int(std::lround(parts.part[8].start_ms / parts.end_ms * w));
    // 80 % of the way lies a few pixels past rotozoom's mark at 79.7 %: the moment there, not the part's
    // start; on a picture of 640 or less those pixels are the mark's own.
    const double at_80 = w >= 960 ? parts.end_ms * 0.8 : parts.part[8].start_ms;
    const click clicks[] = {
        {w * 4 / 5, seek_y, CONTROLLER_SEEK, at_80},
        {roto_x, seek_y, CONTROLLER_SEEK, parts.part[8].start_ms},
        {roto_x + 1, l.seek_top, CONTROLLER_SEEK, parts.part[8].start_ms},
        {0, l.seek_bottom - 1, CONTROLLER_SEEK, 0},
        {w - 1, seek_y, CONTROLLER_SEEK, parts.end_ms * (w - 1) / w},  // before the end: the end is no frame
        {w / 2, l.seek_top - 1, CONTROLLER_PICTURE, 0},
        {w / 2, 0, CONTROLLER_PICTURE, 0},
        {1, row_y, CONTROLLER_PLAY, 0},
        {l.button_right - 1, row_y, CONTROLLER_PLAY, 0},
        {l.button_right, row_y, CONTROLLER_BAR, 0},
        {w / 2, h - 1, CONTROLLER_BAR, 0},
    };
    for (const click &c : clicks) {
      SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
      controller_hit hit = controller_hit_test(l, parts, c.x, c.y);
      EXPECT_EQ(hit.target, c.target);
      if (c.target == CONTROLLER_SEEK) {
        EXPECT_DOUBLE_EQ(hit.ms, c.ms);
      }
    }
  }
}

TEST(Controller, DrawsTheKnobAtTheFrameOnTheScreenAndNamesThePartUnderThePointer) {
  const show_parts parts = parts_at(70);
  controller_layout l = controller_lay_out(1280, 960);
  controller_view view;
  view.shown_ms = parts.end_ms / 2;
  overlay_image playing, paused, pointed;
  controller_render(l, parts, view, &playing);
  ASSERT_EQ(playing.w, 1280);
  ASSERT_EQ(playing.h, 960 - l.top);
  const int bar_y = (l.seek_top + l.seek_bottom) / 2 - l.top;
  // Played to the left of the knob, to play to its right, in two colours; the knob between them.
  uint32_t left = pixel(playing, 300, bar_y), right = pixel(playing, 1000, bar_y);
  EXPECT_NE(left, right);
  EXPECT_EQ(pixel(playing, 640, bar_y) >> 24, 0xFFu);
  // Nothing above the bar while no pointer is over it: the picture stays as it is there.
  EXPECT_FALSE(any_visible_row(playing, 0, l.seek_top - l.top - 2 * l.scale));
  view.paused = true;
  controller_render(l, parts, view, &paused);
  EXPECT_NE(paused.argb, playing.argb) << "the button does not say whether it plays";
  view.pointer_x = 1020;
  controller_render(l, parts, view, &pointed);
  EXPECT_TRUE(any_visible_row(pointed, 0, l.seek_top - l.top - 2 * l.scale));
}
