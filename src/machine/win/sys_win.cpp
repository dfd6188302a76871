// The run-time's Windows side: the standard streams at the start, and the console's events in place of the
// POSIX signals: Ctrl+C, Ctrl+Break, closing the console
// window, logging off and shutting down end the show at its next frame or wait as SIGINT does, with the
// same status (130). Windows ends the process as soon as the handler returns from a close, a log-off or a
// shut-down, so the handler waits there: the show's way out ends the process, and with it this wait (or
// Windows does, after its own few seconds).
#include <windows.h>
#include <io.h>

#include <atomic>
#include <cstdio>

#include "sys.h"
#include "sys_platform.h"

enum { STATUS_INTERRUPTED = 128 + 2 };  // as SIGINT

static std::atomic<bool> interrupted;

static BOOL WINAPI on_console_event(DWORD event) {
  interrupted = true;
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(INFINITE);
  return TRUE;
}

// A program started from Explorer, or with a stream closed, has no handle behind it.
void sys_open_standard_streams(void) {
  FILE *streams[] = {stdin, stdout, stderr};
  for (int i = 0; i < 3; i++) {
    intptr_t h = _fileno(streams[i]) >= 0 ? _get_osfhandle(_fileno(streams[i])) : -1;
    if (h == -1 || h == -2) (void)std::freopen("NUL", i == 0 ? "rb" : "wb", streams[i]);
  }
}

void sys_catch_signals(void) { SetConsoleCtrlHandler(on_console_event, TRUE); }

void sys_end_if_signalled(void) {
  if (interrupted) sys_exit(STATUS_INTERRUPTED);
}

// A console event comes on a thread of its own and only sets a flag: no thread needs to leave anything.
void sys_leave_signals_to_show(void) {}
void sys_workers_starting(void) {}
void sys_workers_started(void) {}

// Windows has no job control: nothing stops the show behind its back.
void sys_on_stop(sys_stop_listener) {}
int sys_continues(void) { return 0; }

void sys_platform_poll(void) { sys_end_if_signalled(); }
