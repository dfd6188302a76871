#include "display/tables.h"

#include <cmath>

int32_t wave_table[WAVE_ENTRIES];
int32_t tunnel_table[TUNNEL_ENTRIES];
uint16_t wave_words[WAVE_ENTRIES + 1];

static void compute_wave_table(void) {
  const double pi = PI_SINGLE;
  for (int i = 0; i < WAVE_ENTRIES; i++) {
    // i * pi has at most 40 significant bits and 2^-15 is a power of two: the phase is exact in double.
    double phase = (double(i) * pi) * 0.000030517578125;
    double v = std::sin(phase) * 32767.0 + 32768.0;
    wave_table[i] = int32_t(v);
    wave_words[i] = uint16_t(wave_table[i]);
  }
}

static void compute_tunnel_table(void) {
  const double pi = PI_SINGLE;
  // The centres' wobble depends on the column only, so its sine and cosine are taken once a column.
  double angle_wobble[320], depth_wobble[320];
  for (int x = 0; x < 320; x++) {
    double a = double(x) * 0.2;
    angle_wobble[x] = std::sin(a) * 30.0;
    depth_wobble[x] = std::cos(a) * 3.0;
  }
  int32_t *out = tunnel_table;
  for (int y = 0; y < 200; y++) {
    double dy = double(y) - 99.5;
    for (int x = 0; x < 320; x++) {
      double dx = double(x) - 159.5;
      double b = angle_wobble[x] + dy;
      int32_t angle = int32_t((std::atan2(dx, b) / pi) * 32768.0);
      double c = depth_wobble[x] + dy;
      double r2 = c * c + dx * dx;
      int32_t depth = int32_t(std::log(r2) * 65536.0);
      // depth << 16 keeps only its low 16 bits; the angle is added, so a negative one borrows from them.
      uint32_t entry = (uint32_t(depth) << 16) + uint32_t(angle);
      *out++ = int32_t(entry);
    }
  }
}

void precompute_tables(void) {
  compute_wave_table();
  compute_tunnel_table();
}
