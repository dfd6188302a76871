// The four pictures: full use of their palettes, text in the font, and a rotozoom texture whose
// floor meets itself where the rows run on into one another.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "art/canvas.h"
#include "art/font.h"
#include "art/pictures.h"

namespace {

struct Named {
  const char *name;
  tga::Picture (*make)();
};
const Named kPictures[] = {
    {"pressent", art::pressent}, {"untitled", art::untitled}, {"nut", art::nut}, {"griits", art::griits}};

TEST(Pictures, UseTheirColoursWell) {
  for (const Named &n : kPictures) {
    const tga::Picture p = n.make();
    std::set<std::tuple<int, int, int>> distinct;
    for (const tga::Dac &c : p.palette) {
      EXPECT_LE(std::max({c.r, c.g, c.b}), 63) << n.name;
      distinct.insert({c.r, c.g, c.b});
    }
    const std::set<uint8_t> used(p.pixels.begin(), p.pixels.end());
    EXPECT_GE(distinct.size(), 230u) << n.name << ": palette entries repeat";
    EXPECT_GE(used.size(), 128u) << n.name << ": much of the palette is never shown";
  }
}

TEST(Pictures, NutFloorRepeatsEvery320Pixels) {
  // Far from the nut the floor seen 320 pixels further right is the same floor.
  for (double y = 0.5; y < 200; y += 7)
    for (double x = 0.5; x < 40; x += 3.3) {
      const art::Rgb a = art::nut_floor(x, y), b = art::nut_floor(x + 320, y);
      EXPECT_NEAR(a.r, b.r, 0.05) << x << "," << y;
      EXPECT_NEAR(a.g, b.g, 0.05) << x << "," << y;
      EXPECT_NEAR(a.b, b.b, 0.05) << x << "," << y;
    }
}

TEST(Font, MeasuresAndRefuses) {
  EXPECT_EQ(art::text_width("mode13"), 5 + 5 + 5 + 5 + 3 + 5 + 5);
  EXPECT_EQ(art::text_width("a b", 3), 5 + 1 + 3 + 1 + 5);
  EXPECT_THROW(art::glyph('M'), std::invalid_argument);
  const art::Mask m = art::text_mask("i", 2, 1);
  EXPECT_EQ(m.w, 1 * 2 + 2);
  EXPECT_EQ(m.h, art::kGlyphRows * 2 + 2);
  EXPECT_EQ(m.at(1, 1), 1.0);  // the dot
  EXPECT_EQ(m.at(1, 3), 0.0);  // the gap under it
  EXPECT_EQ(m.at(2, 6), 1.0);  // the stem
}

TEST(Palette, RampsRunEvenlyInSixBits) {
  art::Palette pal{};
  art::ramp(pal, 10, 64, {{0, {0, 0, 0}}, {1, {63, 0, 0}}});
  for (int i = 0; i < 64; ++i) EXPECT_EQ(pal[10 + i].r, i);
  // A canvas colour that lies on an entry maps to it.
  art::Canvas c;
  c.at(3, 4) = {20, 0, 0};
  EXPECT_EQ(art::quantize(c, pal).at(3, 4), 30);
}

}  // namespace
