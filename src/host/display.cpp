#include "display.h"

#include <cstring>

#include "host_os.h"
#include "options.h"

const vid_driver *vid_choose(const char *name) {
  if (!std::strcmp(name, "window")) return &vid_sdl_driver;
  if (!std::strcmp(name, "terminal")) return &vid_term_driver;
  if (!std::strcmp(name, "none")) return &vid_null_driver;
  if (std::strcmp(name, "auto")) return nullptr;
  if (host_opt.headless) return &vid_null_driver;
  // A window where a window system is (whether SDL can open one shows at the mode switch), else this
  // terminal when the show has it to itself.
  if (os_window_system_reachable()) return &vid_sdl_driver;
  if (os_is_terminal(stdout) && !host_opt.trace_on_stdout()) return &vid_term_driver;
  return &vid_unseen_driver;
}
