// The sound kit itself, run inside the page's AudioWorklet: the same loader, player settings and seek as the
// native program, so that the browser's samples are the native ones. The worklet is the kit's output device;
// it pulls blocks through sound_render as a sound card would. The kit's file checks and its messages also
// run in the show's own wasm; here they only guard against bytes that never went through them.
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <emscripten.h>

#include "clock.h"
#include "sound.h"
#include "sound_device.h"
#include "sys.h"

// The kit's error line goes to the page; the worklet has no standard error of its own.
EM_JS(void, report_line_to_page, (const char *line), { Module['onKitLine'](UTF8ToString(line)); });

namespace {

// What the kit's error handler throws instead of ending a process: the worklet lives on, silent, with the
// kit shut down, and the next load starts it up afresh.
struct kit_ended {};

bool started;
std::vector<uint8_t> module_bytes;
sound_module *module;
bool kit_up;

bool device_open(int rate) { return rate == SOUND_MIXING_RATE; }
void device_start(void) { started = true; }
void device_stop(void) { started = false; }
int device_close(void) {
  started = false;
  return SOUND_OK;
}
const sound_device worklet_device = {device_open, device_start, device_stop, device_close, nullptr, nullptr};

// The kit's start-up as the show does it, once per module: defaults, the device, the module from its first
// position. Any earlier module goes with the kit's reset.
int load_fresh(void) {
  sound_reset();
  module = nullptr;
  kit_up = false;
  sound_set_defaults();
  sound_select_device(&worklet_device, nullptr);
  sound_init();
  kit_up = true;
  int code = sound_load_module_bytes(module_bytes.data(), module_bytes.size(), &module);
  if (code != SOUND_OK) report_sound_error(code);
  return SOUND_OK;
}

template <typename F>
int guarded(F f) {
  try {
    return f();
  } catch (const kit_ended &) {
    module = nullptr;
    kit_up = false;
    started = false;
    return -1;
  }
}

constexpr int MAX_BLOCK = 4096;
float block[2 * MAX_BLOCK];

}  // namespace

// The machine's run-time, as far as the kit uses it in here.
FILE *sys_open_data(const char *, const char *) {
  errno = ENOENT;  // modules come as bytes through the worklet's port, never from a file
  return nullptr;
}
void sys_fatal(int, const char *format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  report_line_to_page(line);
  throw kit_ended{};
}
// The kit's seek counts from the show time its hold began at; in here that is always 0 (see kit_resume).
double clock_show_ms(void) { return 0; }
// The worklet has no signals to keep from a thread the kit starts (it starts none here: its device plays).
void sys_workers_starting(void) {}
void sys_workers_started(void) {}

extern "C" {

// A buffer of size bytes for the module the page sends; the next kit_load takes it from there.
EMSCRIPTEN_KEEPALIVE uint8_t *kit_module_buffer(size_t size) {
  module_bytes.assign(size, 0);
  return module_bytes.data();
}

// Loads the module in the buffer, not yet playing: 0, or -1 after its error line went to the page.
EMSCRIPTEN_KEEPALIVE int kit_load(void) { return guarded(load_fresh); }

// Plays the module from its first position, as the show's start does: a module loaded afresh.
EMSCRIPTEN_KEEPALIVE int kit_play(void) {
  return guarded([] {
    load_fresh();
    sound_play_module(module, 0);
    return 0;
  });
}

EMSCRIPTEN_KEEPALIVE void kit_stop(void) {
  guarded([] {
    if (kit_up && module) sound_stop_module(module);
    return 0;
  });
}

// Goes on from module position seconds, as the native player does after a pause or a seek: the module,
// held, is played again (so it counts from show time 0, its position 0) and follows the show to that time.
EMSCRIPTEN_KEEPALIVE int kit_resume(double seconds) {
  return guarded([seconds] {
    if (!kit_up || !module) load_fresh();
    sound_stop_module(module);
    sound_hold(true);
    sound_play_module(module, 0);
    sound_follow_show(seconds * 1000.0);
    sound_hold(false);
    return 0;
  });
}

// The next frames (at most MAX_BLOCK) of the output, interleaved stereo; null while the device is stopped,
// which is silence and moves nothing on.
EMSCRIPTEN_KEEPALIVE float *kit_render(int frames) {
  if (!started || frames <= 0 || frames > MAX_BLOCK) return nullptr;
  sound_render(block, frames);
  return block;
}

}  // extern "C"
