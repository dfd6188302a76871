// The terminal's parts bar: a line of the terminal's own characters, the show's ten parts side by side, each
// as wide as it is long, named, the one on the screen highlighted, what has played shaded, and the time.
#pragma once
#include <string>
#include <vector>

#include "player/parts.h"

struct bar_cell {
  std::string glyph;     // one character, UTF-8
  bool time = false;     // the time at the line's start
  bool played = false;   // show time up to the frame on the screen
  bool current = false;  // the part on the screen
};

// The bar for show time ms on a line cols cells wide (empty for fewer than 20).
std::vector<bar_cell> parts_bar(const show_parts &parts, double ms, int cols);
