#include "sys.h"

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "vga.h"

enum { MAX_EXIT_STEPS = 16 };
static sys_exit_step exit_steps[MAX_EXIT_STEPS];
static int exit_step_count;
static std::atomic<bool> skip_destructors;
static bool leaving;

void sys_at_exit(sys_exit_step step) {
  if (exit_step_count < MAX_EXIT_STEPS) exit_steps[exit_step_count++] = step;
}

void sys_skip_destructors(void) { skip_destructors = true; }

bool sys_leaving(void) { return leaving; }

void sys_exit(int status) {
  static bool exiting;
  if (exiting) std::_Exit(status);  // a step that fails ends the process without running the rest again
  exiting = true;
  leaving = true;
  while (exit_step_count > 0) status = exit_steps[--exit_step_count](status);
  std::fflush(nullptr);
  if (skip_destructors) std::_Exit(status);
  std::exit(status);
}

void sys_fatal(int status, const char *format, ...) {
  leaving = true;
  vga_set_mode(VGA_MODE_TEXT);  // no window or terminal picture may cover the line
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  sys_exit(status);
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
