/*
 * Draws in floating point and turns the result into a 256-colour picture. Masks hold coverage per
 * pixel: text_mask stamps glyphs into one, and rounded softens its blocky outline by blurring it
 * and steepening the edge again. Colours are on the palette's 0 to 63 scale, so ramp can store a
 * gradient and quantize can compare canvas and palette directly.
 */
#include "art/canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "art/font.h"

namespace art {

double Mask::clamped(int x, int y) const { return at(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)); }

double Mask::sample(double x, double y) const {
  // floor, unlike a plain cast, keeps the fractions within 0 to 1 left of zero: x = -0.25 gives x0
  // = -1 and fx = 0.75.
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  return (clamped(x0, y0) * (1 - fx) + clamped(x0 + 1, y0) * fx) * (1 - fy) +
         (clamped(x0, y0 + 1) * (1 - fx) + clamped(x0 + 1, y0 + 1) * fx) * fy;
}

// Needs at least one stop, in rising order of position. With stops at 0, 0.5 and 1, t = 0.75 mixes
// the last two with weight 0.5.
Rgb gradient(const std::vector<Stop> &stops, double t) {
  if (t <= stops.front().at) return stops.front().c;
  for (size_t i = 1; i < stops.size(); ++i)
    if (t <= stops[i].at)
      return mix(stops[i - 1].c, stops[i].c, (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at));
  return stops.back().c;
}

void ramp(Palette &palette, int first, int count, const std::vector<Stop> &stops) {
  auto six = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 63L)); };
  for (int i = 0; i < count; ++i) {
    // Dividing by count - 1 puts the first and last entries exactly on t = 0 and t = 1. A single
    // entry takes t = 0, avoiding a division by zero.
    const Rgb c = gradient(stops, count > 1 ? static_cast<double>(i) / (count - 1) : 0.0);
    palette[first + i] = {six(c.r), six(c.g), six(c.b)};
  }
}

Rgb shown(const Palette &palette, int index) {
  const tga::Dac &d = palette[index];
  return {static_cast<double>(d.r), static_cast<double>(d.g), static_cast<double>(d.b)};
}

tga::Picture quantize(const Canvas &canvas, const Palette &palette) {
  tga::Picture pic;
  pic.palette = palette;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const Rgb c = canvas.at(x, y);
      double best = std::numeric_limits<double>::max();
      int best_index = 0;
      for (int i = 0; i < 256; ++i) {
        const tga::Dac &d = palette[i];
        // Green weighs most and blue least, roughly as the eye does.
        const double dr = c.r - d.r, dg = c.g - d.g, db = c.b - d.b;
        const double dist = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        // The strict comparison means that among equal palette entries the lowest index wins.
        if (dist < best) {
          best = dist;
          best_index = i;
        }
      }
      pic.at(x, y) = static_cast<uint8_t>(best_index);
    }
  return pic;
}

Mask blur(const Mask &m, double sigma) {
  if (sigma <= 0) return m;
  // Three sigmas hold nearly all of the bell curve: sigma 1.5 gives radius 5 and 11 weights.
  // Dividing them by their sum keeps flat areas at their value.
  const int radius = static_cast<int>(std::ceil(sigma * 3));
  std::vector<double> kernel(2 * radius + 1);
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) sum += kernel[i + radius] = std::exp(-0.5 * i * i / (sigma * sigma));
  for (double &k : kernel) k /= sum;
  // The Gaussian splits into a horizontal pass into tmp and a vertical pass from it, which costs
  // far less than a square kernel. Reading through clamped repeats border pixels, so the edges do
  // not fade.
  Mask tmp(m.w, m.h), out(m.w, m.h);
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      double s = 0;
      for (int i = -radius; i <= radius; ++i) s += kernel[i + radius] * m.clamped(x + i, y);
      tmp.at(x, y) = s;
    }
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      double s = 0;
      for (int i = -radius; i <= radius; ++i) s += kernel[i + radius] * tmp.clamped(x, y + i);
      out.at(x, y) = s;
    }
  return out;
}

double smoothstep(double lo, double hi, double x) {
  const double t = std::clamp((x - lo) / (hi - lo), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

Mask text_mask(std::string_view text, int scale, int pad, int space) {
  Mask m(text_width(text, space) * scale + 2 * pad, kGlyphRows * scale + 2 * pad);
  // pen counts unscaled font columns, with one blank column after each glyph. At scale 3 and pad
  // 2, pen 4 and gx 1 fill columns 17 to 19.
  int pen = 0;
  for (char c : text) {
    if (c == ' ') {
      pen += space + 1;
      continue;
    }
    const Glyph &g = glyph(c);
    for (int gy = 0; gy < kGlyphRows; ++gy)
      for (int gx = 0; gx < g.width; ++gx)
        if (g.set(gx, gy))
          for (int y = 0; y < scale; ++y)
            for (int x = 0; x < scale; ++x) m.at(pad + (pen + gx) * scale + x, pad + gy * scale + y) = 1;
    pen += g.width + 1;
  }
  return m;
}

Mask rounded(const Mask &blocky, double radius) {
  Mask m = blur(blocky, radius);
  // Blurring leaves a straight edge near 0.5, so this narrow band around it keeps such edges in
  // place with a thin soft rim, while corners, which blur below 0.5, are cut round.
  for (double &v : m.v) v = smoothstep(0.42, 0.58, v);
  return m;
}

}  // namespace art
