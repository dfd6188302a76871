#include "keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "sys.h"

static termios saved;
static bool terminal_changed;
static int pending = -1;  // a key read ahead by key_waiting

// The terminal gets its settings back whichever way the program ends.
static int restore_terminal(int status) {
  kbd_shutdown();
  return status;
}

void kbd_init(void) {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // TCSANOW, not TCSAFLUSH: a key typed before the start must still be there for the check.
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
  terminal_changed = true;
  static bool step_added;
  if (!step_added) sys_at_exit(restore_terminal);
  step_added = true;
}

void kbd_shutdown(void) {
  if (!terminal_changed) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  terminal_changed = false;
}

bool key_waiting(void) {
  if (pending >= 0) return true;
  pollfd p = {STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, 0) != 1 || !(p.revents & (POLLIN | POLLHUP))) return false;
  unsigned char c;
  if (read(STDIN_FILENO, &c, 1) != 1) return false;  // end of input: nothing is waiting
  pending = c;
  return true;
}

int read_key(void) {
  if (pending < 0) {
    unsigned char c;
    for (;;) {
      ssize_t n = read(STDIN_FILENO, &c, 1);
      if (n == 1) return c;
      if (n == 0) return 0;  // no more input will come
    }
  }
  int key = pending;
  pending = -1;
  return key;
}
