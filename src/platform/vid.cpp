#include "platform/vid.h"

#include <cstring>

#include "platform/vga.h"
#include "platform/vid_term.h"

static const vid_driver *chosen = &vid_null_driver;
static const vid_driver *active;

const vid_driver *vid_find(const char *name) {
  static const vid_driver *const drivers[] = {&vid_term_driver, &vid_null_driver};
  for (const vid_driver *d : drivers)
    if (std::strcmp(d->name, name) == 0) return d;
  return nullptr;
}

void vid_select(const vid_driver *driver) { chosen = driver ? driver : &vid_null_driver; }

void vid_open(void) {
  if (active) return;
  active = chosen->open() ? chosen : &vid_null_driver;
  if (active != chosen) vid_null_driver.open();
}

void vid_close(void) {
  const vid_driver *d = active;
  active = nullptr;
  if (d) d->close();
}

void vid_present(void) {
  if (active) active->present(vga_memory, vga_dac);
}

void vid_idle(void) {
  if (active) active->idle();
}
