// The machine's row bands: every row drawn once a frame, in bands that depend on the thread count alone.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <utility>

#include "cpu.h"
#include "rows.h"

static std::atomic<int> drawn[1000];  // times each row was drawn
static std::atomic<int> band_starts[1000], band_ends[1000];
static std::atomic<int> last_k;

static void count_rows(int k, int y0, int y1) {
  last_k = k;
  for (int y = y0; y < y1; y++) drawn[y]++;
  band_starts[y0] = y0 + 1;
  band_ends[y0] = y1;
}

class Rows : public ::testing::Test {
 protected:
  void TearDown() override { rows_set_threads(1); }
  static void clear(void) {
    for (int y = 0; y < 1000; y++) drawn[y] = band_starts[y] = band_ends[y] = 0;
  }
};

TEST_F(Rows, EveryRowOnceInTheBandsOfTheThreadCount) {
  struct split_case {
    int threads, rows;
  };
  // Even and uneven splits, more threads than rows, the machine's own count.
  const split_case cases[] = {{1, 200}, {2, 200}, {3, 200}, {7, 100}, {cpu_cores(), 200}, {8, 5}, {64, 1000}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.rows << " rows");
    rows_set_threads(c.threads);
    clear();
    rows_run(count_rows, 17, c.rows);
    EXPECT_EQ(last_k, 17);
    for (int y = 0; y < c.rows; y++) ASSERT_EQ(drawn[y], 1) << "row " << y;
    const int n = c.threads < c.rows ? c.threads : c.rows;
    std::set<std::pair<int, int>> want, got;
    for (int b = 0; b < n; b++) want.insert({b * c.rows / n, (b + 1) * c.rows / n});
    for (int y = 0; y < c.rows; y++)
      if (band_starts[y]) got.insert({band_starts[y] - 1, band_ends[y]});
    EXPECT_EQ(got, want);
  }
}

TEST_F(Rows, ManyFramesBackToBackEachDrawnWhole) {
  // Frames one after the other, as a headless show computes them: none lost, none drawn twice,
  // whichever thread ends up drawing a band.
  for (int threads : {2, cpu_cores()}) {
    rows_set_threads(threads);
    clear();
    for (int k = 0; k < 20000; k++) rows_run(count_rows, k, 200);
    for (int y = 0; y < 200; y++) ASSERT_EQ(drawn[y], 20000) << threads << " threads, row " << y;
  }
}

TEST_F(Rows, ThreadCountIsKeptWithinItsBounds) {
  rows_set_threads(0);
  EXPECT_EQ(rows_threads(), 1);
  rows_set_threads(1000);
  EXPECT_EQ(rows_threads(), int(ROWS_MAX_THREADS));
  rows_set_threads(3);
  EXPECT_EQ(rows_threads(), 3);
}
