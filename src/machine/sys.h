// The run-time under the show: the one way out, the signals that lead to it, and the data files.
// One file a platform holds its side of it: sys_posix.cpp, win/sys_win.cpp (the web has the POSIX one).
#pragma once
#include <cstdio>

// A printf-like function's format as the C library in use reads it: mingw's own printf on Windows.
#ifdef __MINGW_PRINTF_FORMAT
#define SYS_PRINTF_LIKE(f, a) __attribute__((format(__MINGW_PRINTF_FORMAT, f, a)))
#else
#define SYS_PRINTF_LIKE(f, a) __attribute__((format(printf, f, a)))
#endif

// The shut-down, written as one function in the order things close: given the status the process is
// about to end with, it returns the one to end with (another only when it could not finish something it
// promised, such as an output file). Whoever runs the show sets it (the host's host_quit); the machine's
// parts register none of their own, so that the order is where it is written and nowhere else.
typedef int (*sys_way_out)(int status);
void sys_set_way_out(sys_way_out way_out);
// Standard input, output or error that the program was started without (`2>&-`) are opened on /dev/null (NUL),
// so that no file it opens later takes their place and receives what is meant for them. Called first.
void sys_open_standard_streams(void);
// The one way out of the program: runs the shut-down once, flushes every stream, ends with the status.
[[noreturn]] void sys_exit(int status);
// True once the way out has begun (sys_exit or sys_fatal).
bool sys_leaving(void);
// What goes before a fatal line: the display down, so that the line can be read (the mode switch sets it).
void sys_on_fatal(void (*first)(void));
// first(), then one line on standard error, then out through sys_exit.
[[noreturn]] void sys_fatal(int status, const char *format, ...) SYS_PRINTF_LIKE(2, 3);
// The status of a fault of the program itself, such as a table of registrations too small for them.
enum { SYS_EXIT_INTERNAL = 70 };
// Ends the program with status SYS_EXIT_INTERNAL and a line that names the table that is full: a
// registration is never dropped in silence.
[[noreturn]] void sys_table_full(const char *table, int size);
// The process ends without running the libraries' destructors, once the steps are done: for a display
// whose server went away, which those destructors would meet again. Safe from any thread.
void sys_skip_destructors(void);

// From now on SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2 and SIGALRM end the show at its
// next frame or wait, with status 128 + the signal (on Windows: Ctrl+C, Ctrl+Break and closing the console
// end it as SIGINT does); a write to a pipe that nobody reads fails with EPIPE
// meanwhile. SIGTSTP (Ctrl+Z) pauses the show there: the stop listeners give back what they hold, the
// process stops, and once it is continued (SIGCONT) they take it up again. A signal that was ignored when
// the program started (nohup, a script's background job) stays ignored.
void sys_catch_signals(void);
// Called by a thread of the host's at its start: the signals sys_catch_signals handles are left to the
// show's thread, which alone may end the process; SIGTSTP and SIGCONT among them, whose handler must run on
// the show's thread as it goes on, before it reads its clock again (run on another thread, it may come after
// that reading, and the stop would go unseen).
void sys_leave_signals_to_show(void);
// Around the start of a thread of the machine's own or of a library's: the new thread takes no signal at
// all, so that each comes to the show's thread (Windows has none for them to take: its console events come
// on a thread of their own).
void sys_workers_starting(void);
void sys_workers_started(void);
// Ends the show now, through the way out with 128 + the signal, if one of those that end it came in: for a
// call that such a signal interrupted (EINTR) while it waited, on an output that takes nothing for instance.
void sys_end_if_signalled(void);
// Ends the show now if such a signal came in, or pauses it; then calls the poll hooks, which may leave the
// show's running order (a restart, see restart.h). Called at every frame and every tick of a wait.
void sys_poll(void);
// Adds a poll hook (once, however often it is added); they are called in the order they were added: the
// player's, which may ask for a restart, before the restart's own, which leaves the running order for it.
void sys_on_poll(void (*hook)(void));

// Told on the show's thread: stopping before the process stops, then continuing once it goes on. A SIGCONT
// with no SIGTSTP before it (the process was stopped by SIGSTOP, or a job brought back to the foreground)
// is told as continuing alone. A show continued in the background (bg) is told of continuing once more as
// soon as its terminal has it in the foreground again, whether a SIGCONT comes with that or not (bash's fg
// of a job that already runs sends none).
typedef void (*sys_stop_listener)(bool stopping);
// Adds a listener (once, however often it is added): told of stopping latest first, of continuing in the
// order they were added.
void sys_on_stop(sys_stop_listener listener);
// How many times the process has been continued (SIGCONT) so far: counted as the signal comes, before any
// listener is told, so that the clock can tell a stop from whatever reading of it comes first afterwards.
int sys_continues(void);

// The folder that holds the five data files; null or "" for the current one.
void sys_set_data_folder(const char *folder);
// Opens a data file of the show by its bare name, in the data folder, for reading (mode "rb"); null and
// errno set on failure. Only a regular file is opened: a folder gives EISDIR, anything else (a FIFO, a
// device) SYS_ENOTREG, and nothing waits for a FIFO's writer.
FILE *sys_open_data(const char *name, const char *mode);

// A data file that could not be read whole (missing, empty, cut short, not of its form): the line, from a
// printf format, goes to standard error once for each file however often it is read, and the show's data
// counts as broken from then on.
void sys_data_fault(const char *name, const char *format, ...) SYS_PRINTF_LIKE(2, 3);
// True once a data file was reported by sys_data_fault: what the show showed is not what its data should give.
bool sys_data_broken(void);

// The errno of a data file that is neither a regular file nor a folder; outside the system's own codes.
enum { SYS_ENOTREG = 4096 };
// What an errno means, in a few words: the system's text, or "not a regular file" for SYS_ENOTREG.
const char *sys_error_text(int err);
