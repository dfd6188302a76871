// No display: the frames exist only in video memory, the trace and the captures.
#include "platform/vid.h"

// Silent: whoever chose no display (vid_choose, or a backend that could not open) has said why.
static bool null_open(void) { return true; }
static void null_close(void) {}
static void null_present(const uint8_t *, const uint8_t *) {}
static void null_idle(void) {}

const vid_driver vid_null_driver = {"none", null_open, null_close, null_present, null_idle};
