/*
 * Slides the sum of both channels against itself and turns the lag that matches best into a
 * frequency.
 */
#include "pitch.h"

#include <vector>

namespace testing_support {

double pitch(const preview::Render &r, double from_s, double lo, double hi) {
  std::vector<double> x;
  for (size_t i = static_cast<size_t>(from_s * r.rate); i < r.stereo.size() / 2 && x.size() < 8192; ++i)
    x.push_back(r.stereo[2 * i] + r.stereo[2 * i + 1]);
  double best = -1;
  int best_lag = 1;
  // A higher pitch means a shorter lag: 200 to 400 Hz at 44100 Hz tries lags 110 to 220.
  for (int lag = static_cast<int>(r.rate / hi); lag <= static_cast<int>(r.rate / lo); ++lag) {
    double s = 0;
    for (size_t i = 0; i + lag < x.size(); ++i) s += x[i] * x[i + lag];
    if (s > best) {
      best = s;
      best_lag = lag;
    }
  }
  return static_cast<double>(r.rate) / best_lag;
}

}  // namespace testing_support
