/*
 * Fills the two tables behind the reference scenes. The wave table holds one sine turn over 65536
 * entries, lifted to stay positive and within 16 bits. The tunnel table packs a depth and an angle
 * for each screen pixel.
 */
#include <cmath>

#include "reference/reference.h"

int32_t ref_wave_table[65536];
int32_t ref_tunnel_table[64000];

static const float ref_pi_single = 3.1415927410125732421875f;

static void ref_compute_wave_table(void) {
  const double pi = ref_pi_single;
  for (int i = 0; i < 65536; i++) {
    double phase = (double(i) * pi) * 0.000030517578125;
    double v = std::sin(phase) * 32767.0 + 32768.0;
    ref_wave_table[i] = int32_t(v);
  }
}

static void ref_compute_tunnel_table(void) {
  const double pi = ref_pi_single;
  double angle_wobble[320], depth_wobble[320];
  for (int x = 0; x < 320; x++) {
    double a = double(x) * 0.2;
    angle_wobble[x] = std::sin(a) * 30.0;
    depth_wobble[x] = std::cos(a) * 3.0;
  }
  int32_t *out = ref_tunnel_table;
  for (int y = 0; y < 200; y++) {
    double dy = double(y) - 99.5;
    for (int x = 0; x < 320; x++) {
      // The half keeps dx from being zero, so r2 is positive and its logarithm finite.
      double dx = double(x) - 159.5;
      double b = angle_wobble[x] + dy;
      int32_t angle = int32_t((std::atan2(dx, b) / pi) * 32768.0);
      double c = depth_wobble[x] + dy;
      double r2 = c * c + dx * dx;
      int32_t depth = int32_t(std::log(r2) * 65536.0);
      // The shift keeps only the fraction of log(r2). A negative angle borrows one from the depth:
      // depth 5 with angle -1 gives 0x0004FFFF.
      uint32_t entry = (uint32_t(depth) << 16) + uint32_t(angle);
      *out++ = int32_t(entry);
    }
  }
}

void ref_precompute_tables(void) {
  ref_compute_wave_table();
  ref_compute_tunnel_table();
}
