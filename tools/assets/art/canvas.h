// Drawing surfaces for the pictures: a true-colour canvas in the DAC's 0..63 scale, grey masks,
// colour ramps, and the step that maps a canvas onto a picture's 256-colour palette.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "tga/tga_writer.h"

namespace art {

constexpr int W = tga::kWidth, H = tga::kHeight;

struct Rgb {
  double r = 0, g = 0, b = 0;
};
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator*(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb mix(Rgb a, Rgb b, double t) { return a * (1 - t) + b * t; }

struct Canvas {
  std::vector<Rgb> px = std::vector<Rgb>(static_cast<size_t>(W) * H);
  Rgb &at(int x, int y) { return px[static_cast<size_t>(y) * W + x]; }
  const Rgb &at(int x, int y) const { return px[static_cast<size_t>(y) * W + x]; }
};

// A grey image of any size, values usually 0..1.
struct Mask {
  int w = 0, h = 0;
  std::vector<double> v;
  Mask() = default;
  Mask(int w_, int h_) : w(w_), h(h_), v(static_cast<size_t>(w_) * h_, 0.0) {}
  double &at(int x, int y) { return v[static_cast<size_t>(y) * w + x]; }
  double at(int x, int y) const { return v[static_cast<size_t>(y) * w + x]; }
  double clamped(int x, int y) const;       // edge pixels repeat outwards
  double sample(double x, double y) const;  // bilinear
};

struct Stop {
  double at;
  Rgb c;
};
// Colour at t in [0, 1] along stops sorted by position.
Rgb gradient(const std::vector<Stop> &stops, double t);

using Palette = std::array<tga::Dac, 256>;

// Palette entries [first, first + count) spread evenly along the stops, rounded to 6 bits.
void ramp(Palette &palette, int first, int count, const std::vector<Stop> &stops);

// The colour that palette entry `index` shows, on the canvas scale.
Rgb shown(const Palette &palette, int index);

// Each canvas pixel becomes the palette entry nearest to it.
tga::Picture quantize(const Canvas &canvas, const Palette &palette);

// Gaussian blur with the given standard deviation, in pixels.
Mask blur(const Mask &m, double sigma);

// 0 below lo, 1 above hi, smooth between.
double smoothstep(double lo, double hi, double x);

// Text in mode13's font, each font pixel `scale` pixels square, with `pad` empty pixels around.
Mask text_mask(std::string_view text, int scale, int pad, int space = 3);

// Rounds the corners of a blocky mask: blur, then a soft threshold at one half.
Mask rounded(const Mask &blocky, double radius);

}  // namespace art
