#include "display/tables.h"

#include <cmath>

#include "display/screen.h"
#include "rows.h"

int32_t wave_table[WAVE_ENTRIES];
int32_t tunnel_table[TUNNEL_ENTRIES];
uint16_t wave_words[WAVE_ENTRIES + 1];
uint16_t plaid_steps[SCREEN_PIXELS];
uint8_t plasma_colours[WAVE_ENTRIES];
uint16_t band_waves[WAVE_ENTRIES / 16];

// Each entry, and at once what is made of it alone: its 16-bit copy, the plasma's colour for it and
// (one entry in sixteen) the wave bands' compact table.
static void compute_wave_entries(int first, int end) {
  const double pi = PI_SINGLE;
  for (int i = first; i < end; i++) {
    // i * pi has at most 40 significant bits and 2^-15 is a power of two: the phase is exact in double.
    double phase = (double(i) * pi) * 0.000030517578125;
    double v = std::sin(phase) * 32767.0 + 32768.0;
    const int32_t entry = int32_t(v);
    wave_table[i] = entry;
    wave_words[i] = uint16_t(entry);
    // Values from 32768 up shift to 256 and more: the low byte is the colour.
    plasma_colours[i] = uint8_t(uint32_t(entry) >> 7);
    if (i % 16 == 0) band_waves[i / 16] = uint16_t(entry);
  }
}

static void compute_tunnel_rows(int y0, int y1) {
  const double pi = PI_SINGLE;
  // The centres' wobble depends on the column only, so its sine and cosine are taken once a column.
  double angle_wobble[320], depth_wobble[320];
  for (int x = 0; x < 320; x++) {
    double a = double(x) * 0.2;
    angle_wobble[x] = std::sin(a) * 30.0;
    depth_wobble[x] = std::cos(a) * 3.0;
  }
  int32_t *out = tunnel_table + y0 * 320;
  for (int y = y0; y < y1; y++) {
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

// The wave entries that go with a band of rows: the 65536 spread evenly over the 200 rows.
static int wave_share(int y) { return y * WAVE_ENTRIES / SCREEN_HEIGHT; }

// The two tables, a band of rows at a time: the tunnel's rows and the wave entries that go with them,
// about the same work a row.
static void compute_table_rows(int, int y0, int y1) {
  compute_wave_entries(wave_share(y0), wave_share(y1));
  compute_tunnel_rows(y0, y1);
}

// What needs the whole wave table: the plaid's first lookup for every pixel.
static void derive_table_rows(int, int y0, int y1) {
  // The plaid's first lookup reads the table as an image (even columns) and as columns (odd ones).
  for (int y = y0; y < y1; y++)
    for (int n = 0; n < SCREEN_WIDTH / 2; n++) {
      plaid_steps[y * SCREEN_WIDTH + 2 * n] = uint16_t(3u * uint32_t(wave_table[y * SCREEN_WIDTH + 2 * n]));
      plaid_steps[y * SCREEN_WIDTH + 2 * n + 1] = uint16_t(3u * uint32_t(wave_table[y + 400 * n]));
    }
}

void precompute_tables(void) {
  rows_run(compute_table_rows, 0, SCREEN_HEIGHT);
  rows_run(derive_table_rows, 0, SCREEN_HEIGHT);
}
