#include "platform/vid.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "platform/sys.h"
#include "platform/vga.h"
#include "platform/vid_term.h"

static const vid_driver *chosen = &vid_null_driver;
static const vid_driver *active;
static const char *unseen_note;  // why auto chose no display; said at the mode switch, not before
// What was last handed to the backend, to see what the show changed since.
static uint8_t presented_pixels[VGA_PIXELS];
static uint8_t presented_dac[VGA_DAC_BYTES];
static bool frame_waiting;

void vid_select(const vid_driver *driver) { chosen = driver ? driver : &vid_null_driver; }

void vid_open(void) {
  if (active) return;
  // Mode 0x13 starts black, as the backend opens.
  std::memset(presented_pixels, 0, sizeof presented_pixels);
  std::memcpy(presented_dac, vga_dac, sizeof presented_dac);
  frame_waiting = false;
  active = chosen->open() ? chosen : &vid_null_driver;
  if (active != chosen) vid_null_driver.open();
  if (active == &vid_null_driver && unseen_note) std::fputs(unseen_note, stderr);
}

void vid_close(void) {
  const vid_driver *d = active;
  active = nullptr;
  if (d) d->close();
}

void vid_present(void) {
  frame_waiting = false;
  if (!active) return;
  std::memcpy(presented_pixels, vga_memory, sizeof presented_pixels);
  std::memcpy(presented_dac, vga_dac, sizeof presented_dac);
  active->present(vga_memory, vga_dac);
}

void vid_frame_finished(void) { frame_waiting = true; }

void vid_idle(void) {
  if (!active) return;
  active->idle();
  if (!frame_waiting && (std::memcmp(presented_pixels, vga_memory, sizeof presented_pixels) != 0 ||
                         std::memcmp(presented_dac, vga_dac, sizeof presented_dac) != 0))
    vid_present();
}

// An X server or a Wayland compositor named in the environment, or a video driver the user named for SDL.
static bool window_system_reachable(void) {
  const char *names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  for (const char *n : names) {
    const char *v = std::getenv(n);
    if (v && *v) return true;
  }
  return false;
}

const vid_driver *vid_choose(const char *name) {
  unseen_note = nullptr;
  if (!std::strcmp(name, "window")) return &vid_sdl_driver;
  if (!std::strcmp(name, "terminal")) return &vid_term_driver;
  if (!std::strcmp(name, "none")) return &vid_null_driver;
  if (std::strcmp(name, "auto")) return nullptr;
  if (sys_opt.headless) return &vid_null_driver;
  // A window where a window system is (whether SDL can open one shows at the mode switch), else this
  // terminal when the show has it to itself.
  if (window_system_reachable()) return &vid_sdl_driver;
  bool trace_on_stdout = sys_opt.trace_path && !std::strcmp(sys_opt.trace_path, "-");
  if (isatty(STDOUT_FILENO) && !trace_on_stdout) return &vid_term_driver;
  unseen_note = "mode13: no window system and no terminal here: the show plays unseen, on the real clock\n";
  return &vid_null_driver;
}
