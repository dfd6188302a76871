// Greetings and credits: a chrome heading between copper bars, the greetings in ice blue and
// the credits in gold, over a dark starfield.
#include <cmath>

#include "art/draw.h"
#include "art/pictures.h"

namespace art {
namespace {

// First entries of four 64-colour ramps, which together fill the palette without overlap.
constexpr int kNight = 0, kCopper = 64, kIce = 128, kChrome = 192;

const std::vector<Stop> night = {{0.0, {0, 0, 0}}, {0.5, {5, 3, 14}}, {1.0, {18, 10, 34}}};
const std::vector<Stop> copper = {
    {0.0, {3, 0, 2}}, {0.3, {30, 4, 6}}, {0.6, {58, 26, 6}}, {0.85, {63, 52, 20}}, {1.0, {63, 63, 52}}};
const std::vector<Stop> ice = {{0.0, {0, 2, 10}}, {0.35, {6, 22, 44}}, {0.7, {26, 50, 63}}, {1.0, {63, 63, 63}}};
// The drop from white at 0.6 to dark purple at 0.63 makes the hard horizon line of the chrome.
const std::vector<Stop> chrome = {{0.0, {10, 0, 18}},  {0.3, {38, 10, 48}},  {0.56, {63, 44, 63}}, {0.6, {63, 63, 63}},
                                  {0.63, {14, 2, 22}}, {0.82, {44, 12, 44}}, {1.0, {63, 50, 63}}};

// A horizontal copper bar: bright in its middle row, falling off to both edges.
void bar(Canvas &c, int centre, int half) {
  for (int y = centre - half; y <= centre + half; ++y) {
    if (y < 0 || y >= H) continue;
    // Dividing by half + 1 keeps the edge rows lit: with half = 3 they get cos(67.5 degrees),
    // about 0.38.
    const double t = std::cos((y - centre) / static_cast<double>(half + 1) * 1.5707963);
    for (int x = 0; x < W; ++x) c.at(x, y) = gradient(copper, t);
  }
}

}  // namespace

tga::Picture griits() {
  Palette pal{};
  ramp(pal, kNight, 64, night);
  ramp(pal, kCopper, 64, copper);
  ramp(pal, kIce, 64, ice);
  ramp(pal, kChrome, 64, chrome);

  Canvas c;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const double dx = (x - 160) / 200.0, dy = (y - 100) / 140.0;
      // Brightest at the centre; at x = 0, y = 100 the distance is 0.8, and 1 - 1.04 clamps to 0.
      c.at(x, y) = gradient(night, std::clamp(1.0 - 1.3 * std::sqrt(dx * dx + dy * dy), 0.0, 1.0));
    }
  // The stars come before the bars and lettering, which then cover them.
  stars(c, 0x9e37, 120, 0, 0, W, H, {44, 48, 63});
  bar(c, 2, 3);
  bar(c, 60, 3);
  bar(c, 130, 3);

  const Mask heading = rounded(text_mask("greetings", 5, 10), 1.8);
  // The mask's 10 rows of padding absorb the -3, so the glyphs start at row 7, below the top bar.
  emboss(c, heading, 160 - heading.w / 2, -3,
         [](const Surface &s) {
           // On flat parts ny is 0 and light is 0.66, so t is just v scaled to 0.05..0.95. Bevels
           // facing up have negative ny and shift t toward the bright end.
           const double t = s.v * 0.9 + 0.05 - s.ny * 0.25 + (s.light - 0.66) * 0.12;
           return gradient(chrome, std::clamp(t, 0.0, 1.0));
         },
         {1.8, 6.0, 1.8, {0, 0, 0}, 2.0});

  auto ice_fill = [](double v) { return gradient(ice, 1.0 - v * 0.62); };
  // Gold reuses the copper stops, so it needs no palette entries of its own.
  auto gold_fill = [](double v) { return gradient(copper, 0.98 - v * 0.6); };
  const Rgb rim{0, 0, 0};
  lettering(c, "to everyone watching", 2, 160, 68, ice_fill, rim);
  lettering(c, "to all tracker musicians", 2, 160, 88, ice_fill, rim);
  lettering(c, "to the sceners of the world", 2, 160, 108, ice_fill, rim);
  lettering(c, "code, music, graphics: mode13", 2, 160, 139, gold_fill, rim);
  lettering(c, "320x200 in 256 colours", 2, 160, 159, gold_fill, rim);
  lettering(c, "thanks for watching!", 2, 160, 179, ice_fill, rim);
  return quantize(c, pal);
}

}  // namespace art
