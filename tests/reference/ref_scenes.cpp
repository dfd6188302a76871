/*
 * Draws reference frames into frame_buffer, one pixel or block at a time. Most frame functions
 * turn k into a phase, use it to shift lookups in the reference tables and keep one byte of the
 * result, so ref_precompute_tables has to run before them. Their sums are meant to wrap: indices
 * are cut to 16 bits before a lookup. The plaid and the flag plasma fill the whole background
 * first and then lay their board over it. The rotozoom samples texture_buffer instead and needs a
 * picture there.
 */
#include <cmath>
#include <cstring>

#include "display/screen.h"
#include "pictures/picture.h"
#include "reference/reference.h"

// The turn a scene passes its tile grid for frame counter T.
static float ref_turn(int32_t T) { return float(double(T) * 0.001); }

// Projects all the cells first, then paints them. At t = 0 the logo's cell 0 has u = -15.5, v =
// -7.5 and w = 1/32, so its block starts at x = -93 + 160 = 67 and y = int(62.5) = 62; the next
// column starts at 73, leaving a gap of two pixels.
void ref_draw_tile_grid(const int32_t *cells, int columns, int rows, double distance, float t) {
  const double td = t;
  const float s = float(td * 1.234546232462);
  const double sd = s;
  // The factors are rounded to float and widened again in the products; keeping them in double
  // could move a truncated coordinate by a pixel.
  const float cx = float(std::cos(td));
  const float sx = float(std::sin(td));
  const float kx = float(std::cos(sd) * -std::sin(td));
  const float ky = float(std::cos(sd) * std::cos(td));
  const float kz = float(-std::sin(sd));
  const double u_centre = (columns - 1) / 2.0, v_centre = (rows - 1) / 2.0;
  // Room for 512 cells, exactly the logo's 32 x 16; a larger board would overrun both arrays.
  int32_t x0[512], y0[512];
  for (int i = 0; i < columns; i++) {
    const double u = i - u_centre;
    for (int j = 0; j < rows; j++) {
      const double v = j - v_centre;
      // The distance must exceed the largest |v|, or the divisor could reach zero. The logo has 32
      // against 7.5, the flag 16 against 3.5.
      const double w = 1.0 / (distance + double(kz) * v);
      const int n = j * columns + i;
      y0[n] = int32_t(((double(sx) * u + double(ky) * v) * 160.0) * w + 100.0);
      x0[n] = int32_t(((double(cx) * u + double(kx) * v) * 192.0) * w + 160.0);
    }
  }
  for (int i = 0; i < columns; i++) {
    for (int j = 0; j < rows; j++) {
      const int n = j * columns + i;
      const int left = x0[n] < 0 ? 0 : x0[n];
      const int right = x0[n] + 4 > SCREEN_WIDTH ? SCREEN_WIDTH : x0[n] + 4;
      const int top = y0[n] < 0 ? 0 : y0[n];
      const int bottom = y0[n] + 4 > SCREEN_HEIGHT ? SCREEN_HEIGHT : y0[n] + 4;
      // A block wholly off to one side would make right - left negative, a huge size_t for memset.
      // One above or below needs no test, as the row loop does not run.
      if (left >= right) continue;
      const uint8_t colour = uint8_t(cells[n]);
      for (int y = top; y < bottom; y++)
        std::memset(frame_buffer + y * SCREEN_WIDTH + left, colour, size_t(right - left));
    }
  }
}

// The flag: white field (64), blue cross (192) in column 4 and row 3.
static void ref_draw_flag(float t) {
  int32_t cells[16 * 8];
  for (int j = 0; j < 8; j++)
    for (int i = 0; i < 16; i++) cells[j * 16 + i] = i == 4 || j == 3 ? 192 : 64;
  ref_draw_tile_grid(cells, 16, 8, 16.0, t);
}

// The logo: red (64) where '#', black (0) where '.'.
static void ref_draw_logo(float t) {
  static const char rows[16][33] = {
      "................................", "................................", ".##......##.....##....#########.",
      ".###....###....###....##########", ".####..####...####..........##..", ".##.####.##.....##.........##...",
      ".##..##..##.....##........##....", ".##......##.....##.......####...", ".##......##.....##..........###.",
      ".##......##.....##...........##.", ".##......##.....##...........##.", ".##......##.....##....##.....##.",
      ".##......##...######..#########.", ".##......##...######...#######..", "................................",
      "################################",
  };
  int32_t cells[32 * 16];
  for (int j = 0; j < 16; j++)
    for (int i = 0; i < 32; i++) cells[j * 32 + i] = rows[j][i] == '#' ? 64 : 0;
  ref_draw_tile_grid(cells, 32, 16, 32.0, t);
}

// The high half of a table entry, moved by a, picks a wave value that bends the low half. Only
// bits 8 to 15 of the sum are kept, so the high half of t has no other effect on the colour.
void ref_draw_grey_tunnel_frame(int k) {
  const uint32_t off = 420u * uint32_t(k);
  const int32_t a = 840 * k;
  for (int p = 0; p < SCREEN_PIXELS; p++) {
    const int32_t t = ref_tunnel_table[p];
    const uint32_t w = uint32_t(ref_wave_table[((t >> 16) - a) & 0xFFFF]);
    const uint32_t v = w + uint32_t(t) - off;
    frame_buffer[p] = uint8_t(v >> 8);
  }
}

// Gives a colour in 0..127. For pixel 0 of frame 0, m and E are both 32768 and T is 0, so i =
// 131072 & 0xFFFF = 0, and the wave's 32768 >> 8 = 128 is masked to 0.
static inline uint8_t ref_plaid_colour(uint32_t m, uint32_t E, uint32_t T) {
  const uint32_t i = (m + 3u * E - T) & 0xFFFF;
  return uint8_t(((uint32_t(ref_wave_table[i]) + T) >> 8) & 127);
}

void ref_draw_wave_plaid_frame(int k) {
  const uint32_t T = 20u * uint32_t(k);
  // T is not masked here, so k must stay below 3277 to remain inside the table.
  const uint32_t m = uint32_t(ref_wave_table[T]);
  for (int y = 0; y < SCREEN_HEIGHT; y++) {
    uint8_t *row = frame_buffer + y * SCREEN_WIDTH;
    // Even columns read the wave along the rows, odd ones down the columns, 200 entries per column
    // of screen. The highest indices are 63998 and 63799, so neither needs a mask.
    const int32_t *even = ref_wave_table + y * SCREEN_WIDTH;
    const int32_t *odd = ref_wave_table + y;
    for (int n = 0; n < SCREEN_WIDTH / 2; n++) {
      row[2 * n] = ref_plaid_colour(m, uint32_t(even[2 * n]), T);
      row[2 * n + 1] = uint8_t(128 + ref_plaid_colour(m, uint32_t(odd[400 * n]), T));
    }
  }
  ref_draw_logo(ref_turn(int32_t(T)));
}

void ref_draw_flag_plasma_frame(int k) {
  const uint32_t T = 20u * uint32_t(k);
  const uint32_t S = 4u * T;
  for (uint32_t y = 0; y < SCREEN_HEIGHT; y++) {
    uint8_t *row = frame_buffer + y * SCREEN_WIDTH;
    const uint32_t rising = 2u * T + 64u * y;
    const uint32_t falling = S - 64u * y;
    const uint32_t shift = 128u * y - 2u * T;
    // Two waves run along the same slant in opposite directions, and their sum picks the entry of
    // a third lookup. The shift by 7 gives up to 511, so the byte goes through its range twice as
    // the wave rises from bottom to top.
    for (uint32_t x = 0; x < SCREEN_WIDTH; x++) {
      const uint32_t a = uint32_t(ref_wave_table[(rising + 128u * x) & 0xFFFF]);
      const uint32_t b = uint32_t(ref_wave_table[(falling - 128u * x) & 0xFFFF]);
      const uint32_t i = (a + b + shift) & 0xFFFF;
      row[x] = uint8_t(uint32_t(ref_wave_table[i]) >> 7);
    }
  }
  ref_draw_flag(ref_turn(int32_t(T)));
}

void ref_draw_warp_tunnel_frame(int k) {
  const int32_t t = 420 * k;
  for (int p = 0; p < SCREEN_PIXELS; p++) {
    const int32_t e = ref_tunnel_table[p];
    const uint32_t w1 = uint32_t(ref_wave_table[((e >> 16) + t) & 0xFFFF]);
    // The mask drops the high half of 3e, so that half acts only through w1, while the low half
    // counts three times.
    const uint32_t i2 = (3u * uint32_t(e) + w1 - uint32_t(t)) & 0xFFFF;
    const uint32_t w2 = uint32_t(ref_wave_table[i2]);
    frame_buffer[p] = uint8_t((w2 + uint32_t(t)) >> 8);
  }
}

// Clearing the low four bits makes the wave move in steps of 16 entries, index 40 reading entry
// 32, and the same mask wraps the index at 65536.
static inline uint32_t ref_wave16(uint32_t index) { return uint32_t(ref_wave_table[index & 0xFFF0]); }

void ref_draw_wave_bands_frame(int k) {
  const uint32_t t = 20u * uint32_t(k);
  for (uint32_t y = 0; y < SCREEN_HEIGHT; y++) {
    uint8_t *row = frame_buffer + y * SCREEN_WIDTH;
    for (uint32_t x = 0; x < SCREEN_WIDTH; x++) {
      const uint32_t q = x * y / 50;
      // 16384 is a quarter of the table, so this wave runs a quarter turn ahead.
      const uint32_t A = ref_wave16(q + t + 16384);
      const uint32_t B = ref_wave16(t + x + y);
      const uint32_t P = ref_wave16(t + x + A) & 0xFF;
      const uint32_t Q = ref_wave16(t + x + B) & 0xFF;
      // The two low bytes are added modulo 256, so 200 + 100 gives 44.
      row[x] = uint8_t(P + Q);
    }
  }
}

void ref_draw_rotozoom_frame(float a) {
  const float C = float(std::cos(double(a)));
  const float S = float(std::sin(double(a) * 1.1));
  const uint8_t *window = texture_buffer + PICTURE_MAP_BYTES;
  for (int k = 0; k < SCREEN_HEIGHT / 2; k++) {
    const int32_t l = 100 - 2 * k;
    uint8_t *top = frame_buffer + 2 * k * SCREEN_WIDTH;
    uint8_t *bottom = top + SCREEN_WIDTH;
    for (int m = 0; m < SCREEN_WIDTH / 2; m++) {
      const int32_t i = 2 * m - 160;
      const int32_t v = int32_t((double(l) * double(C) + double(i) * double(S)) + 100.0);
      const int32_t u = int32_t((double(l) * -double(S) + double(i) * double(C)) + 160.0);
      // Coordinates may be negative or past the picture; the mask keeps the index in 0..65535, so
      // v = -1, u = 0 reads 65216.
      const uint8_t p = window[(uint32_t(v) * 320u + uint32_t(u)) & 0xFFFF];
      top[2 * m] = p;
      top[2 * m + 1] = p;
      bottom[2 * m] = p;
      bottom[2 * m + 1] = p;
    }
  }
}
