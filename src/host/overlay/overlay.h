// What the player says over the picture: a line of figures, the key help and short messages. Drawn by each
// display over its scaled picture, never into video memory: traces, frames and screenshots never show it.
#pragma once
#include <cstdint>
#include <vector>

// What is to be said now. The show's thread publishes it; a display's own thread may read it.
struct overlay_state {
  char info[200] = "";     // the figures line (scene, frame, time, rate, volume); "" while hidden
  char message[160] = "";  // a short message over the picture, in the title or the status line; "" for none
  bool help = false;       // the key help is shown
  bool paused = false;
  bool muted = false;
  double shown_ms = -1;  // the show time of the frame on the screen; -1 before the first
};

// Makes this the state to show (the show's thread).
void overlay_publish(const overlay_state &state);
// Copies the latest state into *state if it changed since *version (0 at first); safe from any thread.
bool overlay_take(overlay_state *state, uint64_t *version);
// Calls changed (on the publishing thread) after each change from now on: a display whose thread sleeps
// until it has something to do is woken by it. Null for none.
void overlay_on_change(void (*changed)(void));

// The keys, one line each, as the help shows them (the key table's lines for this display's keys); null
// after the last.
const char *const *overlay_help_lines(void);

// Text drawn in our own 5x9 font (7 rows and 2 for descenders): each glyph in a cell of 6x11 font pixels,
// each font pixel scale x scale.
enum { OVERLAY_CELL_W = 6, OVERLAY_CELL_H = 11 };

// A block of text on a dark, half-transparent box, as 0xAARRGGBB pixels (alpha not premultiplied).
struct overlay_image {
  int w = 0, h = 0;
  std::vector<uint32_t> argb;
};
// Draws these lines (n of them, printable ASCII; others show as '?') into *image at scale, sized to fit.
void overlay_render(const char *const *lines, int n, int scale, overlay_image *image);
// Draws one line of text in ink into *image, its cell's top left at (x, y), clipped to the image.
void overlay_text(overlay_image *image, int x, int y, const char *text, int scale, uint32_t ink);
// Blends the image onto w x h pixels of 32-bit 0x..RRGGBB (pitch bytes a row) with its top left at (x, y),
// clipped to them.
void overlay_blend(const overlay_image &image, uint32_t *pixels, int pitch, int w, int h, int x, int y);

// Where the overlay goes over a picture of w x h output pixels: the figures along its bottom left, the key
// help in its middle, a message at its top left, each at the largest scale up to 3 that fits.
struct overlay_layout {
  bool figures = false, help = false, message = false;
  overlay_image figures_image, help_image, message_image;
  int figures_x = 0, figures_y = 0, help_x = 0, help_y = 0;  // top left, within the picture
  int message_x = 0, message_y = 0;
};
void overlay_lay_out(const overlay_state &state, int w, int h, overlay_layout *layout);
