#include "sys.h"

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "sys_platform.h"

static sys_way_out way_out;
static void (*before_fatal)(void);
enum { MAX_POLL_HOOKS = 2 };
static void (*poll_hooks[MAX_POLL_HOOKS])(void);
static int poll_hook_count;
static std::atomic<bool> skip_destructors;
static bool leaving;

void sys_set_way_out(sys_way_out w) { way_out = w; }

void sys_on_fatal(void (*first)(void)) { before_fatal = first; }

void sys_on_poll(void (*hook)(void)) {
  for (int i = 0; i < poll_hook_count; i++)
    if (poll_hooks[i] == hook) return;
  if (poll_hook_count == MAX_POLL_HOOKS) sys_table_full("poll hooks", MAX_POLL_HOOKS);
  poll_hooks[poll_hook_count++] = hook;
}

void sys_skip_destructors(void) { skip_destructors = true; }

bool sys_leaving(void) { return leaving; }

void sys_exit(int status) {
  static bool exiting;
  if (exiting) std::_Exit(status);  // a step that fails ends the process without running the rest again
  exiting = true;
  leaving = true;
  if (way_out) status = way_out(status);
  std::fflush(nullptr);
  if (skip_destructors) std::_Exit(status);
  std::exit(status);
}

void sys_fatal(int status, const char *format, ...) {
  leaving = true;
  if (before_fatal) before_fatal();  // no window or terminal picture may cover the line
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  sys_exit(status);
}

void sys_table_full(const char *table, int size) {
  sys_fatal(SYS_EXIT_INTERNAL, "mode13: the table of %s is full (%d): a fault of the program", table, size);
}

// Every frame and every tick of a wait: the platform's signals first, then the hooks.
void sys_poll(void) {
  sys_platform_poll();
  for (int i = 0; i < poll_hook_count; i++) poll_hooks[i]();
}

// The files reported so far, by name: the show's names are literals that live as long as the program.
enum { MAX_FAULTY_FILES = 8 };
static const char *faulty[MAX_FAULTY_FILES];
static int faulty_count;
static bool broken;

void sys_data_fault(const char *name, const char *format, ...) {
  broken = true;
  for (int i = 0; i < faulty_count; i++)
    if (!std::strcmp(faulty[i], name)) return;  // said already: the rotozoom reads its picture again
  if (faulty_count < MAX_FAULTY_FILES) faulty[faulty_count++] = name;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}

bool sys_data_broken(void) { return broken; }

const char *sys_error_text(int err) { return err == SYS_ENOTREG ? "not a regular file" : std::strerror(err); }
