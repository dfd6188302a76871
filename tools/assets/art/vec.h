// Small 3-vector arithmetic for the ray-traced picture.
#pragma once

#include <cmath>

namespace art {

struct V3 {
  double x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double length(V3 a) { return std::sqrt(dot(a, a)); }
// Needs a non-zero vector: at length 0 the factor is infinite and each component becomes NaN.
inline V3 normalize(V3 a) { return a * (1 / length(a)); }
// Expects n at unit length: d (1,-1,0) and n (0,1,0) give dot -1, hence (1,1,0).
inline V3 reflect(V3 d, V3 n) { return d - n * (2 * dot(d, n)); }

}  // namespace art
