#include "displays.h"

#include <unistd.h>

#include <cstdlib>


// An X server or a Wayland compositor named in the environment, or a video driver the user named for SDL.
static bool window_system_reachable(void) {
  const char *names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  for (const char *n : names) {
    const char *v = std::getenv(n);
    if (v && *v) return true;
  }
  return false;
}

const vid_driver *vid_choose(display_kind kind) {
  if (kind == DISPLAY_WINDOW) return &vid_window_driver;
  if (kind == DISPLAY_TERMINAL) return &vid_term_driver;
  if (kind == DISPLAY_NONE) return &vid_null_driver;
  if (host_opt.headless) return &vid_null_driver;
  // A window where a window system is (whether SDL can open one shows at the mode switch), else this
  // terminal when the show has it to itself.
  if (window_system_reachable()) return &vid_window_driver;
  if (isatty(STDOUT_FILENO) && !host_opt.trace_on_stdout()) return &vid_term_driver;
  return &vid_unseen_driver;
}
