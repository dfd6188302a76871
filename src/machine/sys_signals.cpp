// The signals on POSIX systems: SIGINT, SIGTERM, SIGHUP and SIGPIPE end the show, SIGTSTP pauses it.
// (win/sys_signals_win.cpp has the console's events in their place.)
#include <pthread.h>

#include <csignal>

#include "restart.h"
#include "sys.h"

static volatile sig_atomic_t signal_caught;

// SIGHUP: the terminal went away; SIGPIPE: whoever read standard output (the trace) stopped reading.
static const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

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

static volatile sig_atomic_t stop_asked, continued;
static void on_stop_signal(int) { stop_asked = 1; }
static void on_continue(int) { continued = 1; }

void sys_catch_signals(void) {
  // No SA_RESTART: a wait in a system call returns early, so the show ends soon whatever it was doing.
  for (int sig : ending_signals) catch_signal(sig, on_signal, 0);
  // A pause is no hurry: what it interrupts goes on as if it had not been.
  catch_signal(SIGTSTP, on_stop_signal, SA_RESTART);
  catch_signal(SIGCONT, on_continue, SA_RESTART);
}

void sys_leave_signals_to_show(void) {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : ending_signals) sigaddset(&set, sig);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

enum { MAX_STOP_LISTENERS = 8 };
static sys_stop_listener stop_listeners[MAX_STOP_LISTENERS];
static int stop_listener_count;

void sys_on_stop(sys_stop_listener listener) {
  for (int i = 0; i < stop_listener_count; i++)
    if (stop_listeners[i] == listener) return;
  if (stop_listener_count < MAX_STOP_LISTENERS) stop_listeners[stop_listener_count++] = listener;
}

static void tell_continuing(void) {
  for (int i = 0; i < stop_listener_count; i++) stop_listeners[i](false);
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

void sys_poll(void) {
  if (signal_caught) sys_exit(128 + signal_caught);
  if (stop_asked) {
    stop_here();
  } else if (continued) {
    continued = 0;
    tell_continuing();
  }
  if (signal_caught) sys_exit(128 + signal_caught);  // one that came while the show was stopped
  restart_if_asked();
}
