/*
 * Sets up the run-time from sys_opt and takes it down again in one place. The options must be
 * filled in before sys_init, which reads them to open the trace and any recording and to start the
 * clock. After that a signal only leaves its number behind; sys_poll turns it into sys_exit, which
 * goes back to text mode, runs the registered steps and closes the outputs.
 */
#include "platform/sys.h"

#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/record.h"
#include "platform/sound_device.h"
#include "platform/trace.h"
#include "platform/vga.h"

sys_options sys_opt = {nullptr, false, 70.0, false, nullptr, nullptr, nullptr, nullptr, 1280, 960, 0.0};

enum { MAX_EXIT_STEPS = 16 };
static void (*exit_steps[MAX_EXIT_STEPS])(void);
static int exit_step_count;

const char *sys_data_path(const char *name, char *buf, int size) {
  if (sys_opt.data_dir && sys_opt.data_dir[0])
    std::snprintf(buf, size, "%s/%s", sys_opt.data_dir, name);
  else
    std::snprintf(buf, size, "%s", name);
  return buf;
}

FILE *sys_open_data(const char *name, const char *mode) {
  char path[4096];
  return std::fopen(sys_data_path(name, path, sizeof path), mode);
}

// Number of the last signal caught, 0 for none; volatile makes sys_poll read it afresh each time.
static volatile sig_atomic_t signal_caught;

// Only a flag is set here: the shut-down itself runs on the show's thread, at the next frame or wait tick.
static void on_signal(int sig) { signal_caught = sig; }

void sys_poll(void) {
  if (signal_caught) sys_exit(128 + signal_caught);
}

bool sys_init(void) {
  struct sigaction sa = {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  if (!trace_open(sys_opt.trace_path, sys_opt.frames_dir)) return false;
  bool recording = sys_opt.record_path || sys_opt.wav_path;
  if (recording) {
    record_settings rs = {sys_opt.record_path, sys_opt.wav_path, sys_opt.fps, sys_opt.record_width,
                          sys_opt.record_height, sys_opt.show_ms};
    if (!record_open(&rs)) return false;
    sound_select_device(&sound_capture_device);
  }
  kbd_init();
  sys_at_exit(kbd_shutdown);
  clock_init(sys_opt.headless, sys_opt.fps, !sys_opt.unpaced);
  // The clock calls its listener only when virtual, so a recording relies on headless being set.
  if (recording) clock_set_listener(record_advance);
  return true;
}

void sys_at_exit(void (*fn)(void)) {
  if (exit_step_count < MAX_EXIT_STEPS) exit_steps[exit_step_count++] = fn;
}

void sys_exit(int status) {
  static bool exiting;
  if (exiting) std::_Exit(status);  // a step that fails ends the process without running the rest again
  exiting = true;
  vga_set_mode(VGA_MODE_TEXT);
  while (exit_step_count > 0) exit_steps[--exit_step_count]();
  // Closed after the steps; what record_close returns replaces the status the process ends with.
  if (record_active()) status = record_close(status);
  trace_close();
  std::exit(status);
}
