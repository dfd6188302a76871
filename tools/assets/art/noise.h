// Smooth value noise for textures: the same pattern on every run, chosen by a seed.
#pragma once

#include <cstdint>

namespace art {

// Noise in [0, 1] that varies smoothly over a unit of x and y; `period` > 0 makes it repeat
// every `period` units in x (for textures that must tile sideways).
double value_noise(double x, double y, uint32_t seed, int period = 0);

// Octaves of value noise, each twice as fine and half as strong; result in [0, 1].
double fbm(double x, double y, uint32_t seed, int octaves, int period = 0);

// A hash of a lattice point, uniform in [0, 1).
double lattice(int x, int y, uint32_t seed);

}  // namespace art
