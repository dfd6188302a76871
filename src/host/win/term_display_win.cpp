// The terminal display is not yet there on Windows: asked for, it says so once and the show plays unseen,
// on the real clock, as when a window cannot be opened.
#include <cstdio>

#include "terminal/terminal.h"

static bool term_open(void) {
  std::fputs("mode13: the terminal display is not available on Windows yet: the show plays unseen, on the real clock\n",
             stderr);
  return false;
}
static void term_close(void) {}
static void term_present(const uint8_t *, const uint8_t *) {}
static void term_idle(void) {}

const vid_driver vid_term_driver = {term_open, term_close, term_present, term_idle};
