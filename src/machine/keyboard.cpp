#include "keyboard.h"

#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include "sys.h"

static termios saved, raw;
static bool terminal_changed;  // raw is in force
static bool given_back;        // the saved settings were put back while the show was stopped
static int pending = -1;       // a key read ahead by key_waiting
static bool quiet;

// Keys one at a time as they are typed, not echoed.
static termios raw_from(termios settings) {
  settings.c_lflag &= ~tcflag_t(ICANON | ECHO);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

// Gives the terminal its settings back even from the background, where tcsetattr would stop the process.
static void put_back_settings(void) {
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &ttou, &old);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// Stopped, the shell needs its cooked, echoing terminal; on going on in the foreground the show takes it
// again, from the settings it has now. In the background it is left to the shell. A lone continue takes
// it again too, since a shell may have reset it while the show was stopped by SIGSTOP.
static void on_stop(bool stopping) {
  if (stopping) {
    if (terminal_changed) {
      put_back_settings();
      terminal_changed = false;
      given_back = true;
    }
    return;
  }
  if (!terminal_changed && !given_back) return;
  pid_t foreground = tcgetpgrp(STDIN_FILENO);  // none known (not our controlling terminal): ours
  if (foreground >= 0 && foreground != getpgrp()) return;
  if (given_back) {
    termios now;
    if (tcgetattr(STDIN_FILENO, &now) != 0) return;
    saved = now;
    raw = raw_from(saved);
  }
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
  terminal_changed = true;
  given_back = false;
}

void kbd_init(void) {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) return;
  raw = raw_from(saved);
  // TCSANOW, not TCSAFLUSH: a key typed before the start must still be there for the check.
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
  terminal_changed = true;
  sys_on_stop(on_stop);
}

void kbd_shutdown(void) {
  given_back = false;
  if (!terminal_changed) return;
  put_back_settings();
  terminal_changed = false;
}

void kbd_set_quiet(bool q) { quiet = q; }

bool kbd_is_raw(void) { return terminal_changed; }

bool key_waiting(void) {
  if (quiet) return false;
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
