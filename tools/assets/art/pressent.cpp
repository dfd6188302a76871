// The maker's card: a chrome "mode13" over a chequered floor that runs to a glowing horizon,
// and "presents" in gold beneath it.
#include <cmath>

#include "art/draw.h"
#include "art/pictures.h"

namespace art {
namespace {

constexpr int kHorizon = 128;

// Palette: four ramps of 64, each a single smooth run of the 6-bit DAC.
constexpr int kSky = 0, kFloor = 64, kChrome = 128, kGold = 192;

const std::vector<Stop> sky = {
    {0.0, {0, 0, 3}}, {0.3, {4, 2, 17}}, {0.6, {16, 5, 32}}, {0.85, {42, 14, 38}}, {1.0, {63, 40, 34}}};
// Dark tile near .. horizon haze .. bright tile near.
const std::vector<Stop> floor_ramp = {{0.0, {1, 1, 7}}, {0.5, {52, 30, 36}}, {1.0, {12, 46, 63}}};
const std::vector<Stop> chrome = {{0.0, {4, 6, 28}},   {0.35, {26, 40, 63}}, {0.58, {58, 62, 63}}, {0.62, {63, 63, 63}},
                                  {0.645, {18, 9, 5}}, {0.82, {52, 27, 8}},  {1.0, {63, 57, 38}}};
const std::vector<Stop> gold = {
    {0.0, {2, 0, 0}}, {0.3, {28, 10, 0}}, {0.65, {60, 38, 6}}, {0.85, {63, 58, 24}}, {1.0, {63, 63, 58}}};

void paint_sky(Canvas &c) {
  for (int y = 0; y < kHorizon; ++y)
    for (int x = 0; x < W; ++x) {
      // A wide glow behind the logo lifts the middle of the sky a little.
      const double dx = (x - 160) / 160.0;
      const double t =
          std::pow(y / static_cast<double>(kHorizon - 1), 1.6) + 0.08 * std::exp(-dx * dx * 4) * (y / 128.0);
      c.at(x, y) = gradient(sky, std::min(1.0, t));
    }
  stars(c, 0x13, 90, 0, 0, W, kHorizon - 40, {63, 63, 58});
}

// Tiles of one world unit seen from above the floor, four samples a pixel so the far rows stay calm.
void paint_floor(Canvas &c) {
  for (int y = kHorizon; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      double u = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          const double py = y + (sy + 0.5) / 4 - kHorizon;
          const double px = x + (sx + 0.5) / 4 - 160;
          const double z = 90.0 / py;
          const double wx = px * z / 60.0 + 0.5, wz = z + 0.35;
          const bool light = (static_cast<int>(std::floor(wx)) + static_cast<int>(std::floor(wz))) & 1;
          const double fog = 1 - std::exp(-z * 0.07);
          u += light ? 1 - 0.5 * fog : 0.5 * fog;
        }
      c.at(x, y) = gradient(floor_ramp, u / 16);
    }
}

}  // namespace

tga::Picture pressent() {
  Palette pal{};
  ramp(pal, kSky, 64, sky);
  ramp(pal, kFloor, 64, floor_ramp);
  ramp(pal, kChrome, 64, chrome);
  ramp(pal, kGold, 64, gold);

  Canvas c;
  paint_sky(c);
  paint_floor(c);

  const Mask logo = rounded(text_mask("mode13", 8, 12), 2.6);
  emboss(c, logo, 160 - logo.w / 2, 10,
         [](const Surface &s) {
           // Chrome mirrors a sky above and a desert below: the bevel tilts which part it shows.
           const double t = s.v * 0.9 + 0.05 - s.ny * 0.28 + (s.light - 0.66) * 0.15;
           return gradient(chrome, std::clamp(t, 0.0, 1.0));
         },
         {2.5, 7.0, 2.2, {0, 0, 3}, 3.0});

  lettering(
      c, "presents", 3, 160, 92, [](double v) { return gradient(gold, 1.0 - v * 0.75); }, {0, 0, 3}, 3);
  return quantize(c, pal);
}

}  // namespace art
