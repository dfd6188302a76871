// No display: the frames exist only in video memory and for the frame listeners (trace, frames, recording).
#include <cstdio>

#include "displays.h"
#include "terminal/term_keys.h"

// Silent: whoever chose no display (the command line, or a display that could not open) has said why.
static bool null_open(void) { return true; }
static void null_close(void) {}
static void null_present(const uint8_t *, const uint8_t *) {}
// Unseen, a live show's player still takes the keys typed on the terminal (a headless run has the keyboard
// as it was, and none to read).
static void null_idle(void) { term_keys_read_typed(); }

const vid_driver vid_null_driver = {null_open, null_close, null_present, null_idle};

// Said at the mode switch, not before: an Escape at the start ends the show without it.
static bool unseen_open(void) {
  std::fputs("mode13: no window system and no terminal here: the show plays unseen, on the real clock\n", stderr);
  return true;
}

const vid_driver vid_unseen_driver = {unseen_open, null_close, null_present, null_idle};
