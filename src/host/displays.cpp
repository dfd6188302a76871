#include "displays.h"

#include "host_os.h"

const vid_driver *vid_choose(display_kind kind) {
  if (kind == DISPLAY_WINDOW) return &vid_window_driver;
  if (kind == DISPLAY_TERMINAL) return &vid_term_driver;
  if (kind == DISPLAY_NONE) return &vid_null_driver;
  if (host_opt.headless) return &vid_null_driver;
  // A window where a window system is (whether SDL can open one shows at the mode switch), else this
  // terminal when the show has it to itself.
  if (os_window_system_reachable()) return &vid_window_driver;
  if (os_is_terminal(stdout) && !host_opt.trace_on_stdout()) return &vid_term_driver;
  return &vid_unseen_driver;
}
