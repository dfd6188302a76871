// Drawing steps that the pictures share: stars, embossed lettering, plain lettering.
#pragma once

#include <cstdint>
#include <functional>

#include "art/canvas.h"

namespace art {

// How an embossed surface looks at one pixel: v runs 0..1 from the shape's top to its bottom,
// (nx, ny, nz) is the surface normal (nz toward the viewer), light the diffuse term 0..1.
struct Surface {
  double v, nx, ny, nz, light;
};
using Fill = std::function<Rgb(const Surface &)>;

struct Emboss {
  double bevel = 3.0;    // blur radius of the height field, pixels
  double depth = 6.0;    // how steep the bevel is
  double outline = 2.0;  // width of the dark rim, pixels; 0 for none
  Rgb outline_colour{};
  double shadow = 0;  // offset of a drop shadow down and right, pixels; 0 for none
};

// Paints `shape` (coverage 0..1) with its top-left at (x0, y0), shaded as a raised surface.
void emboss(Canvas &canvas, const Mask &shape, int x0, int y0, const Fill &fill, const Emboss &style);

// Paints text in the font at `scale`, centred on column cx with its top at y, with a dark rim.
// `fill` gets v running 0..1 down the glyph rows 0..8.
void lettering(Canvas &canvas, std::string_view text, int scale, int cx, int y,
               const std::function<Rgb(double v)> &fill, Rgb rim, int space = 3);

// Scatters `count` stars over [x0, x1) x [y0, y1), brighter ones with a small cross.
void stars(Canvas &canvas, uint32_t seed, int count, int x0, int y0, int x1, int y1, Rgb colour);

}  // namespace art
