// The wave and tunnel tables, entry for entry where their values are known.
#include <gtest/gtest.h>

#include "display/tables.h"

// Fills the global wave and tunnel tables once, before the first test of the suite, then compares
// single entries, extremes and signs with fixed numbers. The tests share those tables and mostly
// just read them; the last one computes them again, so it also relies on a repeat run leaving the
// contents unchanged.
class Tables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { precompute_tables(); }
};

TEST_F(Tables, PiSingleIsTheFloatNearestPi) {
  // Widening a float to double is exact, so this pins the stored bits, not a rounded value.
  EXPECT_EQ(double(PI_SINGLE), 3.1415927410125732421875);
  EXPECT_EQ(PI_SINGLE, float(3.14159265358979323846));
}

TEST_F(Tables, WaveEntriesAtQuarterPointsAndSeam) {
  const struct {
    int i, v;
  } cases[] = {{0, 32768},    {1, 32771}, {8192, 55937}, {16384, 65534}, {24576, 55937}, {32768, 32767},
               {40960, 9598}, {49152, 1}, {57344, 9598}, {65535, 32764}, {65520, 32717}};
  for (auto c : cases) EXPECT_EQ(wave_table[c.i], c.v) << "entry " << c.i;
}

// First, last and count together prove one unbroken run: 16465 - 16303 + 1 = 163, which is 81
// entries either side of the peak at 16384. The trough at 49152 is laid out the same way.
TEST_F(Tables, WaveExtremesSpan163EntriesEach) {
  int max_first = -1, max_last = -1, min_first = -1, min_last = -1, max_count = 0, min_count = 0;
  for (int i = 0; i < WAVE_ENTRIES; i++) {
    ASSERT_GE(wave_table[i], 1);
    ASSERT_LE(wave_table[i], 65534);
    if (wave_table[i] == 65534) {
      if (max_first < 0) max_first = i;
      max_last = i;
      max_count++;
    }
    if (wave_table[i] == 1) {
      if (min_first < 0) min_first = i;
      min_last = i;
      min_count++;
    }
  }
  EXPECT_EQ(max_first, 16303);
  EXPECT_EQ(max_last, 16465);
  EXPECT_EQ(max_count, 163);
  EXPECT_EQ(min_first, 49071);
  EXPECT_EQ(min_last, 49233);
  EXPECT_EQ(min_count, 163);
}

TEST_F(Tables, TunnelSamples) {
  const struct {
    int x, y, angle;
    int32_t entry;
    int high, low;
  } cases[] = {
      {0, 0, -22201, 1958455623, 29883, 43335},    {319, 0, 20957, 1989628381, 30359, 20957},
      {159, 0, -32708, 616857660, 9412, 32828},    {160, 0, 32705, 641630145, 9790, 32705},
      {159, 99, -485, -1303445989, -19890, 65051}, {160, 97, 371, -1658977933, -25314, 371},
      {0, 199, -10566, 2103563962, 32097, 54970},  {319, 199, 9482, 2071864586, 31614, 9482},
  };
  for (auto c : cases) {
    int32_t e = tunnel_table[c.y * 320 + c.x];
    EXPECT_EQ(e, c.entry) << "pixel " << c.x << "," << c.y;
    // The shift keeps the sign, so a negative entry rounds down: -1303445989 is -19890 * 65536 +
    // 65051.
    EXPECT_EQ(e >> 16, c.high) << "pixel " << c.x << "," << c.y;
    EXPECT_EQ(e & 0xFFFF, c.low) << "pixel " << c.x << "," << c.y;
    // The low half is the angle in 16-bit two's complement: 43335 - 65536 = -22201.
    EXPECT_EQ(int16_t(e & 0xFFFF), c.angle) << "pixel " << c.x << "," << c.y;
  }
}

TEST_F(Tables, TunnelAngleSignFollowsTheColumn) {
  int negative = 0;
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) {
      int16_t angle = int16_t(tunnel_table[y * 320 + x] & 0xFFFF);
      ASSERT_NE(angle, 0);
      ASSERT_EQ(angle < 0, x < 160) << x << "," << y;
      negative += angle < 0;
    }
  // The left 160 columns of 200 rows.
  EXPECT_EQ(negative, 32000);
}

TEST_F(Tables, ComputingTwiceGivesTheSameTables) {
  int32_t first_wave = wave_table[12345], first_tunnel = tunnel_table[54321];
  precompute_tables();
  EXPECT_EQ(wave_table[12345], first_wave);
  EXPECT_EQ(tunnel_table[54321], first_tunnel);
}
