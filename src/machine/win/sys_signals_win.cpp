// The console's events on Windows, in place of the POSIX signals: Ctrl+C, Ctrl+Break, closing the console
// window, logging off and shutting down end the show at its next frame or wait as SIGINT does, with the
// same status (130). Windows ends the process as soon as the handler returns from a close, a log-off or a
// shut-down, so the handler waits there: the show's way out ends the process, and with it this wait (or
// Windows does, after its own few seconds).
#include <windows.h>

#include <atomic>

#include "restart.h"
#include "sys.h"

enum { STATUS_INTERRUPTED = 128 + 2 };  // as SIGINT

static std::atomic<bool> interrupted;

static BOOL WINAPI on_console_event(DWORD event) {
  interrupted = true;
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(INFINITE);
  return TRUE;
}

void sys_catch_signals(void) { SetConsoleCtrlHandler(on_console_event, TRUE); }

// A console event comes on a thread of its own and only sets a flag: no thread needs to leave anything.
void sys_leave_signals_to_show(void) {}

// Windows has no job control: nothing stops the show behind its back.
void sys_on_stop(sys_stop_listener) {}

void sys_poll(void) {
  if (interrupted) sys_exit(STATUS_INTERRUPTED);
  restart_if_asked();
}
