// A steel hex nut lying on a floor of brass and copper hexagon tiles, ray traced.
// The view is orthographic, so the floor repeats exactly every 320 pixels across: when the
// rotozoom shrinks the picture and its rows run on into one another, the tiles still meet.
// There is no lettering and nothing with an up or down.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "art/canvas.h"
#include "art/noise.h"
#include "art/pictures.h"
#include "art/vec.h"

namespace art {
namespace {

constexpr int kSteel = 0, kBrass = 96, kCopper = 192;
const std::vector<Stop> steel = {{0.0, {0, 0, 1}},    {0.12, {5, 6, 9}},    {0.35, {19, 21, 25}},
                                 {0.6, {38, 39, 41}}, {0.82, {52, 53, 53}}, {1.0, {63, 63, 60}}};
const std::vector<Stop> brass = {{0.0, {1, 0, 0}},    {0.2, {12, 7, 1}},    {0.45, {32, 21, 5}},
                                 {0.7, {50, 37, 12}}, {0.88, {60, 51, 26}}, {1.0, {63, 61, 46}}};
const std::vector<Stop> copper = {
    {0.0, {2, 0, 0}}, {0.25, {18, 5, 2}}, {0.55, {42, 17, 7}}, {0.8, {57, 33, 18}}, {1.0, {63, 52, 40}}};

constexpr double kScale = 50;          // pixels per world unit
constexpr double kTilt = 0.6;          // radians from looking straight down
constexpr double kHalfHeight = 0.42;   // the nut is 0.84 thick, 2 across the flats
constexpr double kHexSide = 6.4 / 12;  // 8 tile columns of 1.5 sides make 320 pixels
const V3 kView = {0, std::sin(kTilt), -std::cos(kTilt)};
const V3 kRight = {1, 0, 0};
const V3 kUp = {0, std::cos(kTilt), std::sin(kTilt)};
const V3 kLight = normalize({-0.55, 0.45, 0.75});
const V3 kFill = normalize({0.6, -0.7, 0.4});  // a weak lamp on the viewer's side

// Signed distance to a hexagonal prism, flats at y = +-apothem (after Inigo Quilez).
double hex_prism(V3 p, double apothem, double half_height) {
  const double kx = -0.8660254037844386, ky = 0.5, kz = 0.5773502691896258;
  double x = std::abs(p.x), y = std::abs(p.y);
  const double d = std::min(kx * x + ky * y, 0.0);
  x -= 2 * d * kx;
  y -= 2 * d * ky;
  const double cx = std::clamp(x, -kz * apothem, kz * apothem);
  const double dxy = std::hypot(x - cx, y - apothem) * (y - apothem < 0 ? -1 : 1);
  const double dz = std::abs(p.z) - half_height;
  return std::min(std::max(dxy, dz), 0.0) + std::hypot(std::max(dxy, 0.0), std::max(dz, 0.0));
}

double nut(V3 p) {
  const V3 c = {p.x, p.y, p.z - kHalfHeight};
  const double r = std::hypot(c.x, c.y);
  double d = hex_prism(c, 1.0, kHalfHeight);
  // The 30-degree chamfer that rounds the corners of both faces.
  d = std::max(d, (r + 1.7320508 * std::abs(c.z) - (0.97 + 1.7320508 * kHalfHeight)) * 0.5);
  // The threaded bore, with a countersink at the face.
  const double turn = std::atan2(c.y, c.x) / (2 * std::numbers::pi) + c.z / 0.16;
  const double thread = std::abs(turn - std::floor(turn) - 0.5) * 2;
  const double bore = 0.5 + 0.055 * thread + std::max(0.0, std::abs(c.z) - (kHalfHeight - 0.09)) * 1.4;
  // Scaled so that the distance never overstates, even where thread and countersink add up.
  return std::max(d, (bore - r) * 0.42);
}

V3 nut_normal(V3 p) {
  const double e = 0.0015;
  return normalize({nut({p.x + e, p.y, p.z}) - nut({p.x - e, p.y, p.z}),
                    nut({p.x, p.y + e, p.z}) - nut({p.x, p.y - e, p.z}),
                    nut({p.x, p.y, p.z + e}) - nut({p.x, p.y, p.z - e})});
}

// Light that reaches p, 0..1, softened by how near the ray passes the nut.
double soft_shadow(V3 p) {
  double light = 1, t = 0.02;
  for (int i = 0; i < 48 && t < 4; ++i) {
    const double d = nut(p + kLight * t);
    if (d < 0.0005) return 0;
    light = std::min(light, 10 * d / t);
    t += std::clamp(d, 0.01, 0.2);
  }
  return std::clamp(light, 0.0, 1.0);
}

double occlusion(V3 p, V3 n) {
  double o = 0;
  for (int i = 1; i <= 5; ++i) {
    const double h = 0.04 * i;
    o += (h - std::min(h, std::max(0.0, nut(p + n * h)))) / i;
  }
  return std::clamp(1 - o * 5, 0.0, 1.0);
}

// A studio around the nut: a dome that brightens toward the key light, a softbox where the
// light is, a bright band low on the horizon and a dark floor.
double environment(V3 r) {
  const double dome = smoothstep(-0.3, 1.0, dot(r, normalize({-0.5, 0.1, 0.85})));
  const double box = std::pow(std::max(0.0, dot(r, kLight)), 24);
  const double band = std::exp(-std::pow((r.z - 0.1) / 0.07, 2)) * 0.45;
  const double floor_glow = 0.26 * (1 - smoothstep(-0.05, 0.25, r.z));
  return 0.04 + 0.62 * dome * dome + 1.1 * box + band + floor_glow;
}

struct Shade {
  int ramp;  // 0 steel, 1 brass, 2 copper
  double level;
};

Shade shade_nut(V3 p, V3 n) {
  const V3 c = {p.x, p.y, p.z - kHalfHeight};
  const double r = std::hypot(c.x, c.y);
  // Turning marks on the faces, fine rings with a little wander.
  const bool face = n.z > 0.97;
  const double marks = face ? 0.06 * std::sin(r * 110 + 6 * fbm(c.x * 3, c.y * 3, 9, 3)) : 0.0;
  // A turned face catches the light in a streak along the radius that points at the light.
  const double along = face && r > 0.05 ? (c.x * kLight.x + c.y * kLight.y) / (r * std::hypot(kLight.x, kLight.y)) : 0;
  const double streak = face ? std::pow(std::abs(along), 10) * 0.32 : 0.0;
  const V3 reflected = reflect(kView, n);
  const double diffuse = std::max(0.0, dot(n, kLight)) * soft_shadow(p + n * 0.002);
  const double ao = occlusion(p, n);
  const double spec = std::pow(std::max(0.0, dot(reflected, kLight)), 60) * 0.6;
  const double fill = 0.22 * std::max(0.0, dot(n, kFill));
  double level = ao * (0.05 + 0.22 * diffuse + fill + 0.58 * environment(reflected) * (1 + marks) + streak) + spec;
  return {0, std::clamp(level, 0.0, 1.0)};
}

// The tile under floor point (x, y): flat-topped hexagons in columns 1.5 sides apart.
struct Tile {
  double edge;  // distance inside from the tile's edge (negative in the grout)
  int column, row;
};

Tile tile_at(double x, double y) {
  const double apothem = kHexSide * 0.8660254037844386;
  const int c0 = static_cast<int>(std::floor(x / (1.5 * kHexSide)));
  Tile best{-1e9, 0, 0};
  double best_d2 = 1e18;
  for (int c = c0 - 1; c <= c0 + 2; ++c) {
    const double cx = c * 1.5 * kHexSide;
    const double offset = (c & 1) ? apothem : 0;
    const int r0 = static_cast<int>(std::floor((y - offset) / (2 * apothem)));
    for (int r = r0; r <= r0 + 1; ++r) {
      const double cy = r * 2 * apothem + offset;
      const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      if (d2 < best_d2) {
        best_d2 = d2;
        // Distance to the hexagon's edge, flats at +-apothem in y.
        const double ax = std::abs(x - cx), ay = std::abs(y - cy);
        const double to_edge = std::max(ay, ax * 0.8660254037844386 + ay * 0.5);
        best = {apothem - to_edge, ((c % 8) + 8) % 8, r};
      }
    }
  }
  return best;
}

Shade shade_floor(V3 p) {
  const Tile t = tile_at(p.x, p.y);
  const int ramp = lattice(t.column, t.row, 31) < 0.3 ? 2 : 1;
  const double grout = 0.035, bevel = 0.07;
  // Raised tiles with bevelled rims: a height from the edge distance, and its slope.
  auto height = [&](double x, double y) { return smoothstep(grout, grout + bevel, tile_at(x, y).edge) * 0.05; };
  const double e = 0.004;
  const double hx = (height(p.x + e, p.y) - height(p.x - e, p.y)) / (2 * e);
  const double hy = (height(p.x, p.y + e) - height(p.x, p.y - e)) / (2 * e);
  const V3 n = normalize({-hx, -hy, 1});
  // Grain that repeats with the picture's width: 32 noise cells across 320 pixels.
  const double grain = fbm(p.x * 5, p.y * 5, 3, 4, 32) - 0.5;
  const double wear = lattice(t.column, t.row, 77) * 0.15;
  const double diffuse = std::max(0.0, dot(n, kLight));
  const double spec = std::pow(std::max(0.0, dot(reflect(kView, n), kLight)), 18) * 0.35;
  // The nut's shadow and the darkening close around its foot.
  const double shadow = std::hypot(p.x, p.y) < 3.2 ? soft_shadow(p + V3{0, 0, 0.001}) : 1.0;
  const double near = std::max(0.0, nut(p));
  const double ao = 1 - 0.55 * std::exp(-near * 9);
  double level = (0.16 + 0.62 * diffuse * shadow + spec * shadow) * ao * (0.92 + wear + grain * 0.28);
  if (t.edge < grout) level *= 0.18 + 0.5 * std::max(0.0, t.edge / grout);
  return {ramp, std::clamp(level, 0.0, 1.0)};
}

Rgb colour(const Shade &s) { return gradient(s.ramp == 0 ? steel : s.ramp == 1 ? brass : copper, s.level); }

// A ray through the screen point, started well above the floor.
V3 ray_origin(double sx, double sy) {
  return kRight * ((sx - 160) / kScale) + kUp * ((100 - sy) / kScale) + V3{0, 0, kHalfHeight} - kView * 6;
}

Rgb trace(double sx, double sy) {
  const V3 origin = ray_origin(sx, sy);
  const double to_floor = -origin.z / kView.z;
  double t = 0;
  for (int i = 0; i < 160 && t < to_floor; ++i) {
    const V3 p = origin + kView * t;
    const double d = nut(p);
    if (d < 0.0004) return colour(shade_nut(p, nut_normal(p)));
    t += d;
  }
  return colour(shade_floor(origin + kView * to_floor));
}

}  // namespace

Rgb nut_floor(double x, double y) {
  const V3 origin = ray_origin(x, y);
  return colour(shade_floor(origin + kView * (-origin.z / kView.z)));
}

tga::Picture nut() {
  Palette pal{};
  ramp(pal, kSteel, 96, steel);
  ramp(pal, kBrass, 96, brass);
  ramp(pal, kCopper, 64, copper);
  Canvas c;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      Rgb sum{};
      for (int s = 0; s < 9; ++s) sum = sum + trace(x + (s % 3 + 0.5) / 3, y + (s / 3 + 0.5) / 3) * (1.0 / 9);
      c.at(x, y) = sum;
    }
  return quantize(c, pal);
}

}  // namespace art
