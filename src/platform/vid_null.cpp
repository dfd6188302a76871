// No display: the frames exist only in video memory, the trace and the captures.
#include <cstdio>

#include "platform/sys.h"
#include "platform/vid.h"

static bool null_open(void) {
  if (!sys_opt.headless)
    std::fputs("mode13: no display here: the show plays unseen, on the real clock\n", stderr);
  return true;
}
static void null_close(void) {}
static void null_present(const uint8_t *, const uint8_t *) {}
static void null_idle(void) {}

const vid_driver vid_null_driver = {"none", null_open, null_close, null_present, null_idle};
