// The picture file form the show reads: header fields, colour map order, bottom row first.
#include <gtest/gtest.h>

#include "tga/tga_writer.h"

namespace {

TEST(TgaWriter, HeaderIsAColourMapped320x200Image) {
  const std::vector<uint8_t> f = tga::write(tga::Picture{});
  ASSERT_EQ(f.size(), 18u + 768u + 64000u);
  const std::vector<uint8_t> header(f.begin(), f.begin() + 18);
  const std::vector<uint8_t> expected = {0, 1, 1, 0, 0, 0, 1, 24, 0, 0, 0, 0, 0x40, 1, 200, 0, 8, 0};
  EXPECT_EQ(header, expected);
}

TEST(TgaWriter, ColourMapIsBlueGreenRedAndReadsBackAsSixBits) {
  tga::Picture p;
  p.palette[0] = {63, 32, 0};
  p.palette[255] = {1, 2, 3};
  const std::vector<uint8_t> f = tga::write(p);
  EXPECT_EQ(f[18], 0);    // blue
  EXPECT_EQ(f[19], 130);  // green 32 widened
  EXPECT_EQ(f[20], 255);  // red 63 widened
  EXPECT_EQ(f[18 + 765] >> 2, 3);
  EXPECT_EQ(f[18 + 766] >> 2, 2);
  EXPECT_EQ(f[18 + 767] >> 2, 1);
  for (int v = 0; v < 64; ++v) EXPECT_EQ(tga::widen(static_cast<uint8_t>(v)) >> 2, v);
  EXPECT_EQ(tga::widen(0), 0);
  EXPECT_EQ(tga::widen(63), 255);
}

TEST(TgaWriter, BottomRowIsStoredFirst) {
  tga::Picture p;
  p.at(0, 0) = 7;      // top left
  p.at(319, 199) = 9;  // bottom right
  p.at(5, 199) = 5;
  const std::vector<uint8_t> f = tga::write(p);
  EXPECT_EQ(f[786 + 5], 5);
  EXPECT_EQ(f[786 + 319], 9);
  EXPECT_EQ(f[786 + 199 * 320], 7);
}

}  // namespace
