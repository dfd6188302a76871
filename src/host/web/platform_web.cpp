// The platform of the web build: the data files in the page's own file system, the browser's audio as the
// sound card, the page's canvas as the display, and the show on the page's one thread.
#include "platform.h"
#include "sound/sound_devices.h"
#include "sys.h"
#include "web/web.h"

std::string platform_data_folder(const char *) { return "/data"; }

// The page fetched the data files before the show began, and said so when one was missing.
void platform_say_where_the_module_is_not(const char *, const std::string &) {}

const sound_device *platform_sound_card(void) { return &snd_web_device; }

// The canvas whatever the page asks for: its fast mode (--headless) is still seen.
const vid_driver *platform_display(display_kind) { return &vid_web_driver; }

// The page's canvas is always seen.
bool platform_display_is_unseen(const vid_driver *) { return false; }

void platform_run_show(const vid_driver *, int (*run)(void)) { sys_exit(run()); }
