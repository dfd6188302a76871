// The terminal display: the screen drawn with half-block characters in 24-bit colour, and its frame encoder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// What the terminal shows and where the picture sits on it. One cell holds two pixels of the picture, one
// above the other, so the picture is `width` x `height` square-ish pixels, 4:3 like the monitor the show
// was made for, centred in the terminal.
struct term_canvas {
  int cols, rows;                        // the terminal, in cells
  int width, height;                     // the picture, in half-cell pixels (height <= 2 * rows)
  int left, top;                         // its first cell, 0-based
  bool cleared;                          // false: the next frame clears the screen and sends every cell
  std::vector<uint32_t> shown;           // per cell of the picture: top and bottom colour (0xRRGGBB) now on screen
  std::vector<uint16_t> x_from, y_from;  // source box of output column/row i: [from[i], from[i + 1])
  std::vector<uint32_t> sums;            // scratch: r, g, b sums of one output row
  std::vector<uint8_t> covered;          // per cell of the picture: 1 where text lies over it, not drawn
};

// A cell colour that is no colour: never equal to a real 0xRRGGBB, so that a cell marked so is sent again.
constexpr uint32_t TERM_UNKNOWN = 0xFF000000u;

// Sizes the picture to the largest 4:3 area of a cols x rows terminal; the next frame is sent in full.
void term_canvas_layout(term_canvas *canvas, int cols, int rows);
// Marks the screen as unknown (after a resize or a foreign write): the next frame clears and sends all.
void term_canvas_forget(term_canvas *canvas);
// Most bytes term_encode_frame can produce for this layout.
size_t term_encode_bound(const term_canvas *canvas);
// Writes into out (term_encode_bound bytes) what turns the screen into this 320x200 frame through this
// 6-bit palette: only the cells that changed (and are not covered), colours only where they change.
// Returns the byte count, 0 when nothing changed. The caller must deliver every byte before the next call's
// output.
size_t term_encode_frame(term_canvas *canvas, const uint8_t *pixels, const uint8_t *dac, char *out);
