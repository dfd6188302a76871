// The terminal's frame encoder: a 320x200 frame as the half-block cells and colour sequences that turn the
// screen into it, only what changed since the last.
#include "terminal/term_canvas.h"

#include <algorithm>
#include <cstring>

#include "layout/fit.h"
#include "vga.h"

enum { MAX_COLS = 2000, MAX_ROWS = 1000, CELL_BYTES_MAX = 64, FRAME_EXTRA_BYTES = 64 };
static const uint32_t BLACK = 0;

void term_canvas_forget(term_canvas *c) { c->cleared = false; }

void term_canvas_layout(term_canvas *c, int cols, int rows) {
  cols = cols < 1 ? 1 : cols > MAX_COLS ? MAX_COLS : cols;
  rows = rows < 1 ? 1 : rows > MAX_ROWS ? MAX_ROWS : rows;
  // A cell is two square-ish pixels tall.
  fit_rect fit = fit_aspect(cols, 2 * rows, MONITOR_ASPECT_W, MONITOR_ASPECT_H);
  int w = fit.w, h = fit.h < 1 ? 1 : fit.h;
  c->cols = cols;
  c->rows = rows;
  c->width = w;
  c->height = h;
  c->left = (cols - w) / 2;
  c->top = (rows - (h + 1) / 2) / 2;
  c->x_from.resize(size_t(w) + 1);
  c->y_from.resize(size_t(h) + 1);
  for (int i = 0; i <= w; i++) c->x_from[size_t(i)] = uint16_t(i * VGA_WIDTH / w);
  for (int i = 0; i <= h; i++) c->y_from[size_t(i)] = uint16_t(i * VGA_HEIGHT / h);
  c->shown.assign(size_t(w) * size_t((h + 1) / 2) * 2, TERM_UNKNOWN);
  c->sums.assign(size_t(w) * 3, 0);
  c->covered.assign(size_t(w) * size_t((h + 1) / 2), 0);
  c->cleared = false;
}

size_t term_encode_bound(const term_canvas *c) {
  return size_t(c->width) * size_t((c->height + 1) / 2) * CELL_BYTES_MAX + FRAME_EXTRA_BYTES;
}

// Decimal digits of 0..255, for the colour parameters that make up most of the output.
struct decimal {
  char text[4];
  uint8_t len;
};
static decimal decimals[256];

// Fills the table once.
static void make_decimals(void) {
  if (decimals[255].len) return;
  for (int v = 0; v < 256; v++) {
    char *t = decimals[v].text;
    int n = 0;
    if (v >= 100) t[n++] = char('0' + v / 100);
    if (v >= 10) t[n++] = char('0' + v / 10 % 10);
    t[n++] = char('0' + v % 10);
    decimals[v].len = uint8_t(n);
  }
}

// Copies n bytes to p; returns the end.
static char *put(char *p, const char *s, size_t n) {
  std::memcpy(p, s, n);
  return p + n;
}
#define PUT(p, lit) put(p, lit, sizeof lit - 1)

// Writes v >= 0 in decimal; returns the end.
static char *put_int(char *p, int v) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = char('0' + v % 10);
    v /= 10;
  } while (v);
  while (n) *p++ = digits[--n];
  return p;
}

// Writes "r;g;b" of a 0xRRGGBB colour; returns the end.
static char *put_rgb(char *p, uint32_t rgb) {
  const decimal &r = decimals[rgb >> 16 & 255], &g = decimals[rgb >> 8 & 255], &b = decimals[rgb & 255];
  p = put(p, r.text, r.len);
  *p++ = ';';
  p = put(p, g.text, g.len);
  *p++ = ';';
  return put(p, b.text, b.len);
}

// Sets the foreground and/or background colour, in one sequence when both change.
static char *put_pen(char *p, uint32_t *fg, uint32_t *bg, uint32_t want_fg, uint32_t want_bg) {
  bool set_fg = *fg != want_fg, set_bg = *bg != want_bg;
  if (!set_fg && !set_bg) return p;
  p = PUT(p, "\x1b[");
  if (set_fg) {
    p = PUT(p, "38;2;");
    p = put_rgb(p, want_fg);
    if (set_bg) *p++ = ';';
  }
  if (set_bg) {
    p = PUT(p, "48;2;");
    p = put_rgb(p, want_bg);
  }
  *p++ = 'm';
  *fg = want_fg;
  *bg = want_bg;
  return p;
}

// Box average of the source pixels under each output pixel of row oy, into colours[0..width).
static void sample_row(term_canvas *c, const uint8_t *pixels, const uint32_t *palette, int oy, uint32_t *colours) {
  int w = c->width;
  if (oy >= c->height) {  // the lower half of the last cell row when the height is odd
    for (int i = 0; i < w; i++) colours[i] = BLACK;
    return;
  }
  int y0 = c->y_from[size_t(oy)], y1 = c->y_from[size_t(oy) + 1];
  if (y1 <= y0) y1 = y0 + 1;  // enlarging: every output pixel takes at least one source pixel
  uint32_t *sums = c->sums.data();
  std::memset(sums, 0, sizeof(uint32_t) * 3 * size_t(w));
  const uint16_t *xf = c->x_from.data();
  for (int y = y0; y < y1; y++) {
    const uint8_t *src = pixels + y * VGA_WIDTH;
    for (int i = 0; i < w; i++) {
      int x0 = xf[i], x1 = xf[i + 1] > x0 ? xf[i + 1] : x0 + 1;
      uint32_t r = 0, g = 0, b = 0;
      for (int x = x0; x < x1; x++) {
        uint32_t rgb = palette[src[x]];
        r += rgb >> 16;
        g += rgb >> 8 & 255;
        b += rgb & 255;
      }
      sums[3 * i] += r;
      sums[3 * i + 1] += g;
      sums[3 * i + 2] += b;
    }
  }
  for (int i = 0; i < w; i++) {
    int x0 = xf[i], x1 = xf[i + 1] > x0 ? xf[i + 1] : x0 + 1;
    uint32_t n = uint32_t((x1 - x0) * (y1 - y0)), half = n / 2;
    colours[i] = (sums[3 * i] + half) / n << 16 | (sums[3 * i + 1] + half) / n << 8 | (sums[3 * i + 2] + half) / n;
  }
}

size_t term_encode_frame(term_canvas *c, const uint8_t *pixels, const uint8_t *dac, char *out) {
  make_decimals();
  uint32_t palette[256];
  for (int n = 0; n < 256; n++) {
    uint32_t rgb = 0;
    for (int k = 0; k < 3; k++) rgb = rgb << 8 | dac_to_8bit(dac[3 * n + k] & 63);
    palette[n] = rgb;
  }
  int w = c->width, cell_rows = (c->height + 1) / 2;
  static uint32_t top[MAX_COLS], bottom[MAX_COLS];
  char *p = PUT(out, "\x1b[?2026h");  // terminals that know it show the frame at once, never half drawn
  char *body = p;
  // Colours and cursor are taken as unknown at the start of every frame: a message on the terminal in
  // between cannot leave the picture in the wrong colour or place.
  uint32_t fg = TERM_UNKNOWN, bg = TERM_UNKNOWN;
  if (!c->cleared) {
    p = PUT(p, "\x1b[0;48;2;0;0;0m\x1b[2J");  // the margins black, like the monitor's border
    bg = BLACK;
    std::fill(c->shown.begin(), c->shown.end(), TERM_UNKNOWN);
    c->cleared = true;
  }
  int cur_x = -1, cur_y = -1;
  for (int cy = 0; cy < cell_rows; cy++) {
    sample_row(c, pixels, palette, 2 * cy, top);
    sample_row(c, pixels, palette, 2 * cy + 1, bottom);
    uint32_t *shown = c->shown.data() + size_t(cy) * size_t(w) * 2;
    const uint8_t *covered = c->covered.empty() ? nullptr : c->covered.data() + size_t(cy) * size_t(w);
    int y = c->top + cy;
    for (int cx = 0; cx < w; cx++) {
      if (covered && covered[cx]) continue;
      uint32_t t = top[cx], b = bottom[cx];
      if (shown[2 * cx] == t && shown[2 * cx + 1] == b) continue;
      shown[2 * cx] = t;
      shown[2 * cx + 1] = b;
      int x = c->left + cx;
      if (cur_y != y || cur_x != x) {
        if (cur_y == y && cur_x >= 0 && cur_x < x) {
          p = PUT(p, "\x1b[");
          if (x - cur_x > 1) p = put_int(p, x - cur_x);
          *p++ = 'C';
        } else {
          p = PUT(p, "\x1b[");
          p = put_int(p, y + 1);
          *p++ = ';';
          p = put_int(p, x + 1);
          *p++ = 'H';
        }
      }
      if (t == b) {
        if (bg == t) {
          *p++ = ' ';
        } else if (fg == t) {
          p = PUT(p, "\xe2\x96\x88");  // full block
        } else {
          p = put_pen(p, &fg, &bg, fg, t);
          *p++ = ' ';
        }
      } else {
        // Upper half in the foreground, or lower half: whichever needs fewer colour changes.
        int upper_cost = (fg != t) + (bg != b), lower_cost = (fg != b) + (bg != t);
        if (lower_cost < upper_cost) {
          p = put_pen(p, &fg, &bg, b, t);
          p = PUT(p, "\xe2\x96\x84");
        } else {
          p = put_pen(p, &fg, &bg, t, b);
          p = PUT(p, "\xe2\x96\x80");
        }
      }
      cur_x = x + 1;  // on the last column the cursor stays put, but no later cell of that row follows
      cur_y = y;
    }
  }
  if (p == body) return 0;
  p = PUT(p, "\x1b[?2026l");
  return size_t(p - out);
}

