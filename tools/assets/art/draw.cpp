/*
 * Shapes come in as masks, are placed by a canvas offset and are painted straight onto the canvas,
 * so a later call covers or tints what earlier ones left. Raised shapes get their relief by
 * blurring the mask into a height field and lighting its slopes, while plain text and stars set or
 * mix single pixels. Pixels that fall outside the canvas are skipped, so callers may place things
 * partly over its edge.
 */
#include "art/draw.h"

#include <algorithm>
#include <cmath>

#include "art/font.h"

namespace art {

void emboss(Canvas &canvas, const Mask &shape, int x0, int y0, const Fill &fill, const Emboss &style) {
  const Mask height = blur(shape, style.bevel);
  Mask rim;
  if (style.outline > 0) {
    rim = blur(shape, style.outline);
    // A straight edge blurs to about 0.5, so reaching full strength at 0.2 pushes the rim outside
    // the shape. Rim and shadow are drawn only within the mask's rectangle, which therefore needs
    // padding.
    for (double &v : rim.v) v = smoothstep(0.02, 0.2, v);
  }
  Mask shadow;
  if (style.shadow > 0) shadow = blur(shape, style.shadow * 0.6);
  const double lx = -0.45, ly = -0.6, lz = 0.66;  // light from the upper left, in front
  // The shape's rows that hold anything set the span of v.
  int top = shape.h, bottom = 0;
  for (int y = 0; y < shape.h; ++y)
    for (int x = 0; x < shape.w; ++x)
      if (shape.at(x, y) > 0.5) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  // The floor of 1 avoids dividing by zero for a single row, and a negative span when no pixel
  // exceeds 0.5.
  const double span = std::max(1, bottom - top);
  for (int y = 0; y < shape.h; ++y)
    for (int x = 0; x < shape.w; ++x) {
      const int cx = x0 + x, cy = y0 + y;
      if (cx < 0 || cy < 0 || cx >= W || cy >= H) continue;
      Rgb &px = canvas.at(cx, cy);
      if (style.shadow > 0) {
        const double s = shadow.clamped(x - static_cast<int>(style.shadow), y - static_cast<int>(style.shadow));
        px = mix(px, style.outline_colour, std::clamp(s * 0.85, 0.0, 1.0));
      }
      if (style.outline > 0) px = mix(px, style.outline_colour, rim.at(x, y));
      const double a = shape.at(x, y);
      if (a <= 0) continue;
      const double gx = (height.clamped(x + 1, y) - height.clamped(x - 1, y)) * style.depth;
      const double gy = (height.clamped(x, y + 1) - height.clamped(x, y - 1)) * style.depth;
      const double len = std::sqrt(gx * gx + gy * gy + 1);
      // Faint edge rows outside top..bottom give v slightly below 0 or above 1, so a fill must
      // clamp. A flat spot has normal (0, 0, 1) and light 0.66.
      Surface s{(y - top) / span, -gx / len, -gy / len, 1 / len, 0};
      s.light = std::max(0.0, s.nx * lx + s.ny * ly + s.nz * lz);
      px = mix(px, fill(s), a);
    }
}

void lettering(Canvas &canvas, std::string_view text, int scale, int cx, int y,
               const std::function<Rgb(double v)> &fill, Rgb rim, int space) {
  const Mask m = text_mask(text, scale, 0, space);
  const int x0 = cx - m.w / 2;
  // The rim reaches one pixel up and left and two down and right, so it doubles as a shadow.
  auto set = [&](int mx, int my) { return mx >= 0 && my >= 0 && mx < m.w && my < m.h && m.at(mx, my) > 0; };
  for (int yy = -1; yy <= m.h + 1; ++yy)
    for (int xx = -1; xx <= m.w + 1; ++xx) {
      bool near = false;
      for (int dy = -2; dy <= 1; ++dy)
        for (int dx = -2; dx <= 1; ++dx) near = near || set(xx + dx, yy + dy);
      const int px = x0 + xx, py = y + yy;
      if (near && px >= 0 && py >= 0 && px < W && py < H) canvas.at(px, py) = rim;
    }
  // The glyphs go on in a second pass, so one letter's rim cannot cover its neighbour.
  for (int yy = 0; yy < m.h; ++yy)
    for (int xx = 0; xx < m.w; ++xx) {
      const int px = x0 + xx, py = y + yy;
      if (m.at(xx, yy) > 0 && px >= 0 && py >= 0 && px < W && py < H) canvas.at(px, py) = fill((yy + 0.5) / m.h);
    }
}

void stars(Canvas &canvas, uint32_t seed, int count, int x0, int y0, int x1, int y1, Rgb colour) {
  // Xorshift would stay at zero forever from a zero state.
  uint32_t s = seed ? seed : 1;
  auto next = [&] {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  };
  for (int i = 0; i < count; ++i) {
    // The rectangle must not be empty, because its width and height are divisors here.
    const int x = x0 + static_cast<int>(next() % static_cast<uint32_t>(x1 - x0));
    const int y = y0 + static_cast<int>(next() % static_cast<uint32_t>(y1 - y0));
    // Cubing makes most stars dim: a draw of 500 gives 0.125, and only draws from 767 up pass 0.45
    // and get a cross.
    const double b = std::pow((next() % 1000) / 1000.0, 3.0);
    auto add = [&](int px, int py, double k) {
      if (px < 0 || py < 0 || px >= W || py >= H) return;
      canvas.at(px, py) = mix(canvas.at(px, py), colour, std::clamp(k, 0.0, 1.0));
    };
    add(x, y, 0.35 + 0.65 * b);
    if (b > 0.45) {
      const double arm = b * 0.55;
      add(x - 1, y, arm);
      add(x + 1, y, arm);
      add(x, y - 1, arm);
      add(x, y + 1, arm);
      if (b > 0.8) {
        add(x - 2, y, arm * 0.4);
        add(x + 2, y, arm * 0.4);
        add(x, y - 2, arm * 0.4);
        add(x, y + 2, arm * 0.4);
      }
    }
  }
}

}  // namespace art
