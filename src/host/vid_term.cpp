// The terminal display: half blocks in 24-bit colour on standard output's terminal, at the show's pace.
// Output never holds up the show: the terminal is written through a non-blocking descriptor of its own,
// and while the last frame's bytes are still on their way the newer frames are dropped (the latest one is
// sent as soon as the terminal has taken the rest).
#include "vid_term.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "display.h"
#include "fit.h"
#include "overlay.h"
#include "sys.h"
#include "term_keys.h"
#include "vga.h"

// ---- The frame encoder ----

enum { MAX_COLS = 2000, MAX_ROWS = 1000, CELL_BYTES_MAX = 64, FRAME_EXTRA_BYTES = 64 };
static const uint32_t UNKNOWN = 0xFF000000u;  // no colour: never equal to a real 0xRRGGBB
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
  c->shown.assign(size_t(w) * size_t((h + 1) / 2) * 2, UNKNOWN);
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
  uint32_t fg = UNKNOWN, bg = UNKNOWN;
  if (!c->cleared) {
    p = PUT(p, "\x1b[0;48;2;0;0;0m\x1b[2J");  // the margins black, like the monitor's border
    bg = BLACK;
    std::fill(c->shown.begin(), c->shown.end(), UNKNOWN);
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

// ---- The driver ----

static const char ENTER[] = "\x1b[?1049h\x1b[?25l\x1b[?7l";         // alternate screen, no cursor, no wrap
static const char LEAVE[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";  // and back, in the other order
enum { CLOSE_STALL_MS = 1000 };  // at the end, how long a terminal that takes nothing is waited for

static int tty = -1;
static bool tty_nonblocking;
static term_canvas canvas;
static std::vector<char> out;
static size_t out_at, out_end;  // the bytes of the last frame not yet taken by the terminal
static uint8_t frame_pixels[VGA_PIXELS], frame_dac[VGA_DAC_BYTES];  // the latest frame, for redraws
static bool frame_unsent;
static volatile sig_atomic_t resized;
static struct sigaction saved_winch;
static bool released;  // the terminal is the shell's for now: the show is stopped or in the background

// The terminal was resized: only noted here, the redraw happens on the show's thread.
static void on_winch(int) { resized = 1; }

// What the player says over the picture: a status line along its bottom, the key help in its middle.
struct term_text {
  int row, col;  // 0-based cells
  std::string text;
};
static overlay_state overlay;
static uint64_t overlay_version;
static std::vector<term_text> overlay_texts;
static bool overlay_dirty = true;  // laid out anew and written again with the next frame

// Writes what the terminal takes without waiting; true when nothing is left.
static bool send_some(void) {
  while (out_at < out_end) {
    if (!tty_nonblocking) {
      pollfd pf = {tty, POLLOUT, 0};
      if (poll(&pf, 1, 0) != 1) return false;
    }
    ssize_t n = write(tty, out.data() + out_at, out_end - out_at);
    if (n > 0) {
      out_at += size_t(n);
    } else if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
      return false;
    } else if (n < 0 && errno != EINTR) {
      out_at = out_end;  // the terminal is gone: the show goes on unseen
    }
  }
  out_at = out_end = 0;
  return true;
}

// Writes everything left, waiting for the terminal, but not forever for one that has stopped reading.
static void send_all(void) {
  while (!send_some()) {
    pollfd pf = {tty, POLLOUT, 0};
    if (poll(&pf, 1, CLOSE_STALL_MS) != 1) break;
  }
  out_at = out_end = 0;
}

// Appends bytes to what is waiting to be sent.
static void queue(const char *s, size_t n) {
  if (out.size() < out_end + n) out.resize(out_end + n);
  std::memcpy(out.data() + out_end, s, n);
  out_end += n;
}

// Lays the picture out for the terminal's size now (80x24 if it will not say); the next frame is sent in full.
static void fit_terminal(void) {
  winsize ws = {};
  int cols = 80, rows = 24;
  if (ioctl(tty, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    cols = ws.ws_col;
    rows = ws.ws_row;
  }
  term_canvas_layout(&canvas, cols, rows);
  overlay_dirty = true;
}

// Lays the overlay's text out over the picture, and marks the cells it covers (and those it no longer does)
// to be drawn afresh by the encoder.
static void lay_out_overlay(void) {
  overlay_texts.clear();
  int w = canvas.width, rows = (canvas.height + 1) / 2;
  std::string status = overlay.message[0] ? overlay.message
                       : overlay.info[0]  ? overlay.info
                       : overlay.paused   ? "paused"
                                          : "";
  if (!status.empty()) {
    std::string line = " " + status;
    line.resize(size_t(w), ' ');
    overlay_texts.push_back({canvas.top + rows - 1, canvas.left, line});
  }
  if (overlay.help) {
    std::vector<std::string> lines = {""};
    size_t longest = 0;
    for (int i = 0; overlay_help_lines[i]; i++) {
      lines.push_back(overlay_help_lines[i]);
      longest = std::max(longest, lines.back().size());
    }
    lines.push_back("");
    size_t width = std::min(longest + 2, size_t(w));
    int first = std::max(0, (rows - int(lines.size())) / 2);
    for (size_t i = 0; i < lines.size() && first + int(i) < rows; i++) {
      std::string line = " " + lines[i];
      line.resize(width, ' ');
      overlay_texts.push_back({canvas.top + first + int(i), canvas.left + (w - int(width)) / 2, line});
    }
  }
  std::vector<uint8_t> now(canvas.covered.size(), 0);
  for (const term_text &t : overlay_texts)
    for (size_t i = 0; i < t.text.size(); i++) {
      int cy = t.row - canvas.top, cx = t.col - canvas.left + int(i);
      if (cy >= 0 && cy < rows && cx >= 0 && cx < w) now[size_t(cy) * size_t(w) + size_t(cx)] = 1;
    }
  for (size_t i = 0; i < now.size(); i++)
    if (now[i] || canvas.covered[i]) canvas.shown[2 * i] = canvas.shown[2 * i + 1] = UNKNOWN;
  canvas.covered = now;
}

// The overlay's text, light on dark grey, behind what is queued.
static void queue_overlay(void) {
  std::string bytes;
  for (const term_text &t : overlay_texts) {
    bytes += "\x1b[" + std::to_string(t.row + 1) + ";" + std::to_string(t.col + 1) + "H";
    bytes += "\x1b[0;38;2;255;255;255;48;2;40;40;40m" + t.text + "\x1b[0m";
  }
  queue(bytes.data(), bytes.size());
}

// Encodes the latest frame behind what is queued and starts sending; the last frame must be sent in full.
static void send_frame(void) {
  if (resized) {
    resized = 0;
    fit_terminal();  // a new size: the screen is cleared and drawn again in full
  }
  bool lay_out = overlay_dirty;
  if (lay_out) lay_out_overlay();
  bool clearing = !canvas.cleared;
  size_t need = out_end + term_encode_bound(&canvas);
  if (out.size() < need) out.resize(need);
  out_end += term_encode_frame(&canvas, frame_pixels, frame_dac, out.data() + out_end);
  if (lay_out || clearing) queue_overlay();
  overlay_dirty = false;
  frame_unsent = false;
  send_some();
}

// Finishes the frame on its way, then gives the terminal back its screen, cursor and wrapping.
static void release(void) {
  send_all();  // the rest of a frame first: a sequence cut in half would swallow the restore
  queue(LEAVE, sizeof LEAVE - 1);
  send_all();
  released = true;
}

static void term_close(void) {
  if (tty < 0) return;
  if (!released) release();
  sigaction(SIGWINCH, &saved_winch, nullptr);
  ::close(tty);
  tty = -1;
}

// Stopped (Ctrl+Z), the shell gets its screen and cursor back. Going on in the foreground, the show takes
// the terminal again and draws its latest frame afresh at the terminal's size now: the shell has written
// over it, and the size may have changed. Going on in the background (bg), the terminal stays the shell's
// until the job is brought to the foreground, which continues it once more.
static void term_on_stop(bool stopping) {
  if (tty < 0) return;
  pid_t foreground = tcgetpgrp(tty);
  if (stopping || (foreground >= 0 && foreground != getpgrp())) {
    if (!released) release();
    return;
  }
  released = false;
  queue(ENTER, sizeof ENTER - 1);
  fit_terminal();
  send_frame();
}

// Takes over the terminal on standard output: alternate screen, no cursor, black.
static bool term_open(void) {
  if (tty >= 0) return true;
  if (!isatty(STDOUT_FILENO)) return false;
  // A descriptor of our own, so that non-blocking writes do not change standard output for anyone else.
  const char *name = ttyname(STDOUT_FILENO);
  tty = name ? open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
  tty_nonblocking = tty >= 0;
  if (tty < 0) tty = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (tty < 0) return false;
  struct sigaction sa = {};
  sa.sa_handler = on_winch;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, &saved_winch);
  sys_on_stop(term_on_stop);
  released = false;
  resized = 0;
  fit_terminal();
  out_at = out_end = 0;
  queue(ENTER, sizeof ENTER - 1);
  std::memset(frame_pixels, 0, sizeof frame_pixels);
  std::memset(frame_dac, 0, sizeof frame_dac);
  send_frame();  // the screen starts black: the enter sequence and a black frame go out together
  return true;
}

// Keeps the frame as the latest and sends it unless the last one is still on its way.
static void term_present(const uint8_t *pixels, const uint8_t *dac) {
  if (tty < 0) return;
  std::memcpy(frame_pixels, pixels, sizeof frame_pixels);
  std::memcpy(frame_dac, dac, sizeof frame_dac);
  frame_unsent = true;
  if (released) return;           // drawn when the terminal is the show's again
  if (send_some()) send_frame();  // else this frame is dropped unless it is still the latest later on
}

// Reads the player's keys and sends on; once the terminal has taken everything, the latest frame if unsent,
// or a redraw after a resize or with the player's overlay changed.
static void term_idle(void) {
  if (tty < 0 || released) return;
  term_keys_read_typed();
  if (overlay_take(&overlay, &overlay_version)) overlay_dirty = true;
  if (!send_some()) return;
  if (frame_unsent || resized || overlay_dirty) send_frame();
}

const vid_driver vid_term_driver = {term_open, term_close, term_present, term_idle};
