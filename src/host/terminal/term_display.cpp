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
#include "overlay/overlay.h"
#include "player/player.h"
#include "sys.h"
#include "terminal/term_canvas.h"
#include "terminal/term_keys.h"
#include "vga.h"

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
    if (now[i] || canvas.covered[i]) canvas.shown[2 * i] = canvas.shown[2 * i + 1] = TERM_UNKNOWN;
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
