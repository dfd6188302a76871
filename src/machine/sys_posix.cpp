// The run-time's POSIX side: the standard streams at the start, the signals that end the show and the job
// control that pauses it. (win/sys_win.cpp is Windows'.)
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "sys.h"
#include "sys_platform.h"

void sys_open_standard_streams(void) {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one: those below it are open by now.
    int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

static volatile sig_atomic_t signal_caught;

// SIGHUP: the terminal went away; SIGPIPE: whoever read standard output (the trace) stopped reading. The
// others have no meaning of their own here, and their default ends the process with its files half made and
// the terminal raw: they end the show as SIGTERM does.
static const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};

// Only a flag is set here: the shut-down itself runs on the show's thread, at the next frame or wait tick.
static void on_signal(int sig) { signal_caught = sig; }

// Handles sig with handler unless it was ignored from the start, as nohup and the shells leave it for us.
static void catch_signal(int sig, void (*handler)(int), int flags) {
  struct sigaction sa = {}, was;
  if (sigaction(sig, nullptr, &was) != 0 || was.sa_handler == SIG_IGN) return;
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

static volatile sig_atomic_t stop_asked, continued, continues;
static void on_stop_signal(int) { stop_asked = 1; }
static void on_continue(int) {
  continues = continues + 1;
  continued = 1;
}

int sys_continues(void) { return continues; }

void sys_catch_signals(void) {
  // No SA_RESTART: a wait in a system call returns early, so the show ends soon whatever it was doing.
  for (int sig : ending_signals) catch_signal(sig, on_signal, 0);
  // A pause is no hurry: what it interrupts goes on as if it had not been.
  catch_signal(SIGTSTP, on_stop_signal, SA_RESTART);
  catch_signal(SIGCONT, on_continue, SA_RESTART);
}

void sys_end_if_signalled(void) {
  if (signal_caught) sys_exit(128 + signal_caught);
}

static sigset_t before_workers;

void sys_workers_starting(void) {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before_workers);
}

void sys_workers_started(void) { pthread_sigmask(SIG_SETMASK, &before_workers, nullptr); }

void sys_leave_signals_to_show(void) {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : ending_signals) sigaddset(&set, sig);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

enum { MAX_STOP_LISTENERS = 8 };
static sys_stop_listener stop_listeners[MAX_STOP_LISTENERS];
static int stop_listener_count;

void sys_on_stop(sys_stop_listener listener) {
  for (int i = 0; i < stop_listener_count; i++)
    if (stop_listeners[i] == listener) return;
  if (stop_listener_count == MAX_STOP_LISTENERS) sys_table_full("stop listeners", MAX_STOP_LISTENERS);
  stop_listeners[stop_listener_count++] = listener;
}

// The process group in the foreground of the controlling terminal, if one of the standard streams is it.
static bool terminal_is_anothers(void) {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++) {
    if (!isatty(fd)) continue;
    pid_t foreground = tcgetpgrp(fd);
    if (foreground >= 0) return foreground != getpgrp();
  }
  return false;
}

// Continued in the background: the shell may bring the job to the foreground without a SIGCONT, so the
// terminal's foreground is looked at as the show plays until it is ours.
static bool in_background;

static void tell_continuing(void) {
  for (int i = 0; i < stop_listener_count; i++) stop_listeners[i](false);
  in_background = terminal_is_anothers();
}

// The pause: everything given back, then SIGTSTP's own default action, which stops the process as the shell
// expects of a job. (In a process group that no shell could continue, the kernel discards it, and the show
// simply goes on.)
static void stop_here(void) {
  for (int i = stop_listener_count; i-- > 0;) stop_listeners[i](true);
  struct sigaction stop = {}, ours;
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &ours);
  raise(SIGTSTP);  // returns once continued
  sigaction(SIGTSTP, &ours, nullptr);
  stop_asked = 0;  // a second Ctrl+Z on the way down asked for the same pause
  continued = 0;   // the SIGCONT that ended it
  tell_continuing();
}

void sys_platform_poll(void) {
  sys_end_if_signalled();
  if (stop_asked) {
    stop_here();
  } else if (continued) {
    continued = 0;
    tell_continuing();
  } else if (in_background && !terminal_is_anothers()) {
    tell_continuing();  // brought to the foreground by a shell that sent no SIGCONT
  }
  sys_end_if_signalled();  // one that came while the show was stopped
}
