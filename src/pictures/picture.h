// The show's still pictures: colour-mapped 320x200 TGA files read at fixed offsets, and their display.
#pragma once
#include <cstdint>

enum {
  PICTURE_HEADER_BYTES = 18,
  PICTURE_MAP_BYTES = 768,
  PICTURE_PIXEL_BYTES = 64000,
  PICTURE_BUFFER_BYTES = PICTURE_MAP_BYTES + PICTURE_PIXEL_BYTES,
  TEXTURE_TAIL_BYTES = 1536,  // read by the rotozoom's sampler behind the texture's pixels
  PICTURE_HOLD_MS = 1000,     // how long each picture stays
};

// Colour map (blue, green, red per entry) then pixels, bottom row first: file bytes 18..64785.
extern uint8_t picture_buffer[PICTURE_BUFFER_BYTES];
// The rotozoom's texture, with TEXTURE_TAIL_BYTES of zeros readable behind it.
extern uint8_t *const texture_buffer;

// Reads the file's colour map and pixels into buffer; what the file lacks keeps its old content.
void load_picture(const char *name, uint8_t *buffer);
// Makes the buffer's colour map the palette, each 8-bit component shifted down to 6 bits.
void load_picture_palette(const uint8_t *buffer);
// Loads the picture, sets its palette, copies it upright to the screen and holds it for PICTURE_HOLD_MS.
void show_picture(const char *name);
