// Scaling the 320x200 picture to a window's pixels on the CPU, for displays that have no GPU to do it.
#pragma once
#include <cstdint>

#include "options/options.h"

// How one output column (or row) is made: from source pixels a and b, b weighing w/256 (w = 0: a alone).
struct scale_tap {
  uint16_t a, b, w;
};

// Fills taps[0..out-1] for one axis of src source pixels spread over out output pixels. Sharp is nearest
// neighbour up to the largest whole multiple that fits, then linear; nearest and smooth are one step each.
// Every tap has a, b < src; out may be smaller than src.
void scale_axis(scaling_mode mode, int src, int out, scale_tap *taps);

// Draws the 320x200 indices through argb (256 colours) into an out_w x out_h block of 32-bit pixels at dst,
// pitch bytes a row, as the column and row taps say.
void scale_frame(const uint8_t *pixels, const uint32_t *argb, const scale_tap *cols, int out_w, const scale_tap *rows,
                 int out_h, uint32_t *dst, int pitch);
