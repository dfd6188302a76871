// The terminal display: half blocks in 24-bit colour on standard output's terminal, at the show's pace.
// Output never holds up the show: the terminal is written through a non-blocking descriptor of its own,
// and while the last frame's bytes are still on their way the newer frames are dropped (the latest one is
// sent as soon as the terminal has taken the rest).
#include "terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "layout/fit.h"
#include "monotonic.h"
#include "options/options.h"
#include "overlay/overlay.h"
#include "player/parts.h"
#include "player/player.h"
#include "sys.h"
#include "terminal/parts_bar.h"
#include "terminal/term_canvas.h"
#include "terminal/term_keys.h"
#include "vga.h"

static const char ENTER[] = "\x1b[?1049h\x1b[?25l\x1b[?7l";         // alternate screen, no cursor, no wrap
static const char LEAVE[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";  // and back, in the other order
enum { CLOSE_STALL_MS = 1000 };  // at the end, how long a terminal that takes nothing is waited for

// Set by the signal handler, so apart from the rest.
static volatile sig_atomic_t resized;

// What the player says over the picture: a status line along its bottom (with the figures, the parts bar
// under it), the key help in its middle.
struct term_text {
  int row, col;  // 0-based cells
  std::string text;
  int cells = -1;               // its width, where its characters are not one byte each
  const char *style = nullptr;  // its colours as SGR parameters; null for light on dark grey
  int width(void) const { return cells >= 0 ? cells : int(text.size()); }
};

// The display's state: the show's thread's alone.
static struct {
  int tty = -1;
  bool tty_nonblocking = false;
  term_canvas canvas;
  std::vector<char> out;
  size_t out_at = 0, out_end = 0;  // the bytes of the last frame not yet taken by the terminal
  uint8_t frame_pixels[VGA_PIXELS], frame_dac[VGA_DAC_BYTES];  // the latest frame, for redraws
  bool frame_unsent = false;
  struct sigaction saved_winch;
  bool released = false;  // the terminal is the shell's for now: the show is stopped or in the background
  overlay_state overlay;
  uint64_t overlay_version = 0;
  std::vector<term_text> overlay_texts;
  bool overlay_dirty = true;  // laid out anew and written again with the next frame
} term;

// The terminal was resized: only noted here, the redraw happens on the show's thread.
static void on_winch(int) { resized = 1; }


// Writes what the terminal takes without waiting; true when nothing is left.
static bool send_some(void) {
  while (term.out_at < term.out_end) {
    if (!term.tty_nonblocking) {
      pollfd pf = {term.tty, POLLOUT, 0};
      if (poll(&pf, 1, 0) != 1) return false;
    }
    ssize_t n = write(term.tty, term.out.data() + term.out_at, term.out_end - term.out_at);
    if (n > 0) {
      term.out_at += size_t(n);
    } else if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
      return false;
    } else if (n < 0 && errno != EINTR) {
      term.out_at = term.out_end;  // the terminal is gone: the show goes on unseen
    }
  }
  term.out_at = term.out_end = 0;
  return true;
}

// Writes everything left, waiting for the terminal, but not forever for one that has stopped reading.
static void send_all(void) {
  while (!send_some()) {
    pollfd pf = {term.tty, POLLOUT, 0};
    if (poll(&pf, 1, CLOSE_STALL_MS) != 1) break;
  }
  term.out_at = term.out_end = 0;
}

// Appends bytes to what is waiting to be sent.
static void queue(const char *s, size_t n) {
  if (term.out.size() < term.out_end + n) term.out.resize(term.out_end + n);
  std::memcpy(term.out.data() + term.out_end, s, n);
  term.out_end += n;
}

// Lays the picture out for the terminal's size now (80x24 if it will not say); the next frame is sent in full.
static void fit_terminal(void) {
  winsize ws = {};
  int cols = 80, rows = 24;
  if (ioctl(term.tty, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    cols = ws.ws_col;
    rows = ws.ws_row;
  }
  term_canvas_layout(&term.canvas, cols, rows);
  term.overlay_dirty = true;
}

// Lays the overlay's text out over the picture, and marks the cells it covers (and those it no longer does)
// to be drawn afresh by the encoder.
// The parts bar's colours: the part on the screen red, brighter where it has played; other parts grey,
// lighter where they have played; the time as the status line.
static const char *bar_style(const bar_cell &c) {
  if (c.time) return nullptr;
  if (c.current) return c.played ? "1;38;2;255;255;255;48;2;190;40;40" : "38;2;255;255;255;48;2;100;25;25";
  return c.played ? "38;2;235;235;235;48;2;85;85;85" : "38;2;160;160;160;48;2;28;28;28";
}

// The parts bar along the row, as runs of cells of one style each.
static void lay_out_parts_bar(int row, int w) {
  const show_parts &parts = player_parts();
  std::vector<bar_cell> bar = parts_bar(parts, term.overlay.shown_ms < 0 ? 0 : term.overlay.shown_ms, w);
  for (size_t i = 0; i < bar.size();) {
    term_text run = {row, term.canvas.left + int(i), "", 0, bar_style(bar[i])};
    for (; i < bar.size() && bar_style(bar[i]) == run.style; i++) {
      run.text += bar[i].glyph;
      run.cells++;
    }
    term.overlay_texts.push_back(run);
  }
}

static void lay_out_overlay(void) {
  term.overlay_texts.clear();
  int w = term.canvas.width, rows = (term.canvas.height + 1) / 2;
  // Paused, it says so, and what a key did beside it; the figures say paused themselves.
  const overlay_state &o = term.overlay;
  const bool said = o.message[0] && !(o.paused && !std::strcmp(o.message, "paused"));
  std::string status = said && o.paused ? std::string("paused | ") + o.message
                       : said           ? std::string(o.message)
                       : o.info[0]      ? std::string(o.info)
                       : o.paused       ? std::string("paused")
                                        : std::string();
  // With the figures, the parts bar is the last line and the status line sits on it.
  const bool bar = o.info[0] && rows >= 3;
  if (!status.empty()) {
    std::string line = " " + status;
    line.resize(size_t(w), ' ');
    term.overlay_texts.push_back({term.canvas.top + rows - (bar ? 2 : 1), term.canvas.left, line});
  }
  if (bar) lay_out_parts_bar(term.canvas.top + rows - 1, w);
  if (term.overlay.help) {
    std::vector<std::string> lines = {""};
    size_t longest = 0;
    const char *const *help = overlay_help_lines();
    for (int i = 0; help[i]; i++) {
      lines.push_back(help[i]);
      longest = std::max(longest, lines.back().size());
    }
    lines.push_back("");
    size_t width = std::min(longest + 2, size_t(w));
    int first = std::max(0, (rows - int(lines.size())) / 2);
    for (size_t i = 0; i < lines.size() && first + int(i) < rows; i++) {
      std::string line = " " + lines[i];
      line.resize(width, ' ');
      term.overlay_texts.push_back({term.canvas.top + first + int(i), term.canvas.left + (w - int(width)) / 2, line});
    }
  }
  std::vector<uint8_t> now(term.canvas.covered.size(), 0);
  for (const term_text &t : term.overlay_texts)
    for (size_t i = 0; i < size_t(t.width()); i++) {
      int cy = t.row - term.canvas.top, cx = t.col - term.canvas.left + int(i);
      if (cy >= 0 && cy < rows && cx >= 0 && cx < w) now[size_t(cy) * size_t(w) + size_t(cx)] = 1;
    }
  for (size_t i = 0; i < now.size(); i++)
    if (now[i] || term.canvas.covered[i]) term.canvas.shown[2 * i] = term.canvas.shown[2 * i + 1] = TERM_UNKNOWN;
  term.canvas.covered = now;
}

// The overlay's text, light on dark grey, behind what is queued.
static void queue_overlay(void) {
  std::string bytes;
  for (const term_text &t : term.overlay_texts) {
    bytes += "\x1b[" + std::to_string(t.row + 1) + ";" + std::to_string(t.col + 1) + "H";
    bytes += std::string("\x1b[0;") + (t.style ? t.style : "38;2;255;255;255;48;2;40;40;40") + "m" + t.text + "\x1b[0m";
  }
  queue(bytes.data(), bytes.size());
}

// Encodes the latest frame behind what is queued and starts sending; the last frame must be sent in full.
static void send_frame(void) {
  if (resized) {
    resized = 0;
    fit_terminal();  // a new size: the screen is cleared and drawn again in full
  }
  bool lay_out = term.overlay_dirty;
  if (lay_out) lay_out_overlay();
  bool clearing = !term.canvas.cleared;
  size_t need = term.out_end + term_encode_bound(&term.canvas);
  if (term.out.size() < need) term.out.resize(need);
  term.out_end += term_encode_frame(&term.canvas, term.frame_pixels, term.frame_dac, term.out.data() + term.out_end);
  if (lay_out || clearing) queue_overlay();
  term.overlay_dirty = false;
  term.frame_unsent = false;
  send_some();
}

// Finishes the frame on its way, then gives the terminal back its screen, cursor and wrapping.
static void release(void) {
  send_all();  // the rest of a frame first: a sequence cut in half would swallow the restore
  queue(LEAVE, sizeof LEAVE - 1);
  send_all();
  term.released = true;
}

static void term_close(void) {
  if (term.tty < 0) return;
  if (!term.released) release();
  sigaction(SIGWINCH, &term.saved_winch, nullptr);
  ::close(term.tty);
  term.tty = -1;
}

// Stopped (Ctrl+Z), the shell gets its screen and cursor back. Going on in the foreground, the show takes
// the terminal again and draws its latest frame afresh at the terminal's size now: the shell has written
// over it, and the size may have changed. Going on in the background (bg), the terminal stays the shell's
// until the job is brought to the foreground, which continues it once more.
static void term_on_stop(bool stopping) {
  if (term.tty < 0) return;
  pid_t foreground = tcgetpgrp(term.tty);
  if (stopping || (foreground >= 0 && foreground != getpgrp())) {
    if (!term.released) release();
    return;
  }
  term.released = false;
  queue(ENTER, sizeof ENTER - 1);
  fit_terminal();
  send_frame();
}

// Takes over the terminal on standard output: alternate screen, no cursor, black.
static bool term_open(void) {
  if (term.tty >= 0) return true;
  if (!isatty(STDOUT_FILENO)) return false;
  // A descriptor of our own, so that non-blocking writes do not change standard output for anyone else.
  const char *name = ttyname(STDOUT_FILENO);
  term.tty = name ? open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
  term.tty_nonblocking = term.tty >= 0;
  if (term.tty < 0) term.tty = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (term.tty < 0) return false;
  struct sigaction sa = {};
  sa.sa_handler = on_winch;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, &term.saved_winch);
  sys_on_stop(term_on_stop);
  term.released = false;
  resized = 0;
  fit_terminal();
  term.out_at = term.out_end = 0;
  queue(ENTER, sizeof ENTER - 1);
  std::memset(term.frame_pixels, 0, sizeof term.frame_pixels);
  std::memset(term.frame_dac, 0, sizeof term.frame_dac);
  send_frame();  // the screen starts black: the enter sequence and a black frame go out together
  return true;
}

// Keeps the frame as the latest and sends it unless the last one is still on its way.
static void term_present(const uint8_t *pixels, const uint8_t *dac) {
  if (term.tty < 0) return;
  std::memcpy(term.frame_pixels, pixels, sizeof term.frame_pixels);
  std::memcpy(term.frame_dac, dac, sizeof term.frame_dac);
  term.frame_unsent = true;
  if (term.released) return;           // drawn when the terminal is the show's again
  if (send_some()) send_frame();  // else this frame is dropped unless it is still the latest later on
}

// Reads the player's keys and sends on; once the terminal has taken everything, the latest frame if unsent,
// or a redraw after a resize or with the player's overlay changed.
static void term_idle(void) {
  if (term.tty < 0 || term.released) return;
  term_keys_read_typed();
  if (overlay_take(&term.overlay, &term.overlay_version)) term.overlay_dirty = true;
  if (!send_some()) return;
  if (term.frame_unsent || resized || term.overlay_dirty) send_frame();
}

const vid_driver vid_term_driver = {term_open, term_close, term_present, term_idle};
