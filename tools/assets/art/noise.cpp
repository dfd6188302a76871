/*
 * Hashed lattice values are blended into smooth noise, and octaves of that are summed into finer
 * texture. No state is kept, so equal arguments give equal results.
 */
#include "art/noise.h"

#include <cmath>

namespace art {

double lattice(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  h *= 0x297a2d39u;
  h ^= h >> 15;
  // The top 24 bits over 2^24 stay below 1.
  return (h >> 8) / 16777216.0;
}

double value_noise(double x, double y, uint32_t seed, int period) {
  const double fx = std::floor(x), fy = std::floor(y);
  int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  double tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  // The second modulo handles negatives: with period 32, -1 becomes 31.
  auto wrap = [&](int v) { return period > 0 ? ((v % period) + period) % period : v; };
  const int x1 = wrap(x0 + 1);
  x0 = wrap(x0);
  const double a = lattice(x0, y0, seed), b = lattice(x1, y0, seed);
  const double c = lattice(x0, y0 + 1, seed), d = lattice(x1, y0 + 1, seed);
  return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

double fbm(double x, double y, uint32_t seed, int octaves, int period) {
  double sum = 0, weight = 0, amp = 1;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * value_noise(x, y, seed + static_cast<uint32_t>(o) * 7919u, period);
    weight += amp;
    x *= 2;
    y *= 2;
    // Doubling the period along with x makes every octave tile over the same width; 0 stays 0,
    // meaning no repeat.
    period *= 2;
    amp *= 0.5;
  }
  return sum / weight;
}

}  // namespace art
