// The pitch a rendered note sounds at, for tests that check tuning.
#pragma once

#include "preview/song_render.h"

namespace testing_support {

// Frequency of the strongest period between lo and hi Hz, by autocorrelation of up to 8192
// frames from `from_s` seconds on; integer lags limit it to about 1 % at a few hundred Hz.
double pitch(const preview::Render &r, double from_s, double lo, double hi);

}  // namespace testing_support
