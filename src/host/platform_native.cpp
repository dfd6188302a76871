// The platform of a native build: data beside the program or in the current folder, SDL's sound card, the
// window or the terminal, and the window on the main thread.
#include "data_places.h"
#include "displays.h"
#include "host_os.h"
#include "platform.h"
#include "sound/sound_devices.h"
#include "sys.h"
#include "window/window.h"

std::string platform_data_folder(const char *dir) { return find_data_folder(dir, os_own_executable()); }

void platform_say_where_the_module_is_not(const char *dir, const std::string &folder) {
  say_where_the_module_is_not(dir, os_own_executable(), folder);
}

const sound_device *platform_sound_card(void) {
  snd_sdl_follow_show();
  return &snd_sdl_device;
}

const vid_driver *platform_display(display_kind kind) { return vid_choose(kind); }

bool platform_display_is_unseen(const vid_driver *display) {
  return display == &vid_null_driver || display == &vid_unseen_driver;
}

void platform_run_show(const vid_driver *display, int (*run)(void)) {
  if (display == &vid_window_driver) window_main(run);
  sys_exit(run());
}
