// The show's title card: "untitled" in ice-blue chrome above a ringed planet that rises out of
// a starry nebula, and the maker's line beneath the title.
#include <cmath>

#include "art/draw.h"
#include "art/noise.h"
#include "art/pictures.h"

namespace art {
namespace {

constexpr int kSpace = 0, kPlanet = 64, kRing = 128, kIce = 192;

const std::vector<Stop> space = {{0.0, {0, 0, 1}}, {0.35, {3, 2, 12}}, {0.7, {14, 6, 28}}, {1.0, {40, 22, 50}}};
const std::vector<Stop> planet = {
    {0.0, {1, 0, 1}}, {0.25, {18, 6, 6}}, {0.55, {46, 22, 10}}, {0.8, {60, 44, 22}}, {1.0, {63, 62, 50}}};
const std::vector<Stop> ring = {{0.0, {1, 1, 3}}, {0.4, {16, 18, 26}}, {0.75, {40, 42, 48}}, {1.0, {62, 62, 63}}};
const std::vector<Stop> ice = {{0.0, {0, 1, 8}},    {0.3, {4, 18, 42}},   {0.55, {18, 42, 63}}, {0.62, {52, 62, 63}},
                               {0.66, {6, 14, 34}}, {0.85, {16, 40, 60}}, {1.0, {58, 63, 63}}};

// Planet and ring geometry, seen straight on: z points at the viewer.
constexpr double kCx = 178, kCy = 146, kR = 58;
constexpr double kRingInner = 1.3, kRingOuter = 2.25;  // in planet radii
// Unit normal of the ring plane: tipped toward the viewer and turned a little.
const double kNx = 0.26, kNy = -0.89, kNz = 0.37;
const double kLx = -0.62, kLy = -0.48, kLz = 0.62;  // light from the upper left

double ring_density(double r) {
  // Bands of varying opacity with a dark gap, like the division in Saturn's rings.
  const double u = (r - kRingInner) / (kRingOuter - kRingInner);
  if (u < 0 || u > 1) return 0;
  double d = 0.55 + 0.3 * std::sin(u * 37) * std::sin(u * 11 + 1) + 0.15 * std::sin(u * 90);
  d *= smoothstep(0.0, 0.06, u) * (1 - smoothstep(0.9, 1.0, u));
  if (u > 0.58 && u < 0.64) d *= 0.12;
  return std::clamp(d, 0.0, 1.0);
}

struct Hit {
  bool planet = false;
  double planet_level = 0;
  double ring_alpha = 0, ring_level = 0;
  bool ring_in_front = false;
};

Hit trace(double x, double y) {
  Hit h;
  const double dx = (x - kCx) / kR, dy = (y - kCy) / kR;
  const double d2 = dx * dx + dy * dy;
  double zs = -1e9;
  if (d2 < 1) {
    h.planet = true;
    zs = std::sqrt(1 - d2);
    const double lambert = std::max(0.0, dx * kLx + dy * kLy + zs * kLz);
    // Cloud bands follow latitude on the tilted globe, stirred by noise.
    const double lat = dx * kNx + dy * kNy + zs * kNz;
    const double stir = fbm(dx * 3 + 10, lat * 14, 77, 4);
    const double bands = 0.72 + 0.2 * std::sin(lat * 19 + stir * 5) + 0.08 * std::sin(lat * 53 + stir * 9);
    const double rim = std::pow(1 - zs, 3) * 0.35;  // haze on the limb
    h.planet_level = std::clamp(std::pow(lambert, 0.8) * bands * 0.95 + rim * lambert + 0.02, 0.0, 1.0);
  }
  // Where the view ray meets the ring plane.
  const double zr = -(kNx * dx + kNy * dy) / kNz;
  const double r = std::sqrt(dx * dx + dy * dy + zr * zr);
  const double density = ring_density(r);
  if (density > 0) {
    h.ring_in_front = !h.planet || zr > zs;
    // The planet's shadow falls on the ring's far side.
    const double px = dx, py = dy, pz = zr;
    const double along = -(px * kLx + py * kLy + pz * kLz);
    const double off2 = px * px + py * py + pz * pz - along * along;
    const bool shadowed = along > 0 && off2 < 1;
    h.ring_alpha = density;
    h.ring_level = std::clamp((0.35 + 0.65 * density) * (shadowed ? 0.18 : 1.0), 0.0, 1.0);
  }
  return h;
}

void paint_space(Canvas &c) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const double n = fbm(x / 70.0, y / 50.0, 5, 5);
      const double wisp = std::pow(std::max(0.0, n - 0.42) / 0.58, 1.6);
      const double t = 0.12 + 0.2 * (y / 200.0) + wisp * 0.75;
      c.at(x, y) = gradient(space, std::min(1.0, t));
    }
  stars(c, 0x7171, 160, 0, 0, W, H, {63, 63, 63});
}

void paint_planet(Canvas &c) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      Rgb sum{};
      bool touched = false;
      // Four samples a pixel keep the limb and the ring edges smooth.
      for (int s = 0; s < 4; ++s) {
        const Hit h = trace(x + 0.25 + 0.5 * (s % 2), y + 0.25 + 0.5 * (s / 2));
        Rgb colour = c.at(x, y);
        if (h.ring_alpha > 0 && !h.ring_in_front) colour = mix(colour, gradient(ring, h.ring_level), h.ring_alpha);
        if (h.planet) colour = gradient(planet, h.planet_level);
        if (h.ring_alpha > 0 && h.ring_in_front) colour = mix(colour, gradient(ring, h.ring_level), h.ring_alpha);
        touched = touched || h.planet || h.ring_alpha > 0;
        sum = sum + colour * 0.25;
      }
      if (touched) c.at(x, y) = sum;
    }
}

}  // namespace

tga::Picture untitled() {
  Palette pal{};
  ramp(pal, kSpace, 64, space);
  ramp(pal, kPlanet, 64, planet);
  ramp(pal, kRing, 64, ring);
  ramp(pal, kIce, 64, ice);

  Canvas c;
  paint_space(c);
  paint_planet(c);

  const Mask title = rounded(text_mask("untitled", 7, 12), 2.3);
  emboss(c, title, 160 - title.w / 2, -5,
         [](const Surface &s) {
           const double t = s.v * 0.92 + 0.04 - s.ny * 0.25 + (s.light - 0.66) * 0.12;
           return gradient(ice, std::clamp(t, 0.0, 1.0));
         },
         {2.2, 7.0, 2.0, {0, 0, 1}, 3.0});
  lettering(
      c, "a mode13 production", 2, 160, 67, [](double v) { return gradient(ice, 0.98 - v * 0.45); }, {0, 0, 1}, 3);
  return quantize(c, pal);
}

}  // namespace art
