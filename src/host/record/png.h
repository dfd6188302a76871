// The one PNG writer of the program, on every platform (libpng and zlib, in the web build too): the frames
// folder's files and the screenshots.
#pragma once
#include <cstdint>

// Writes a 320x200 palette PNG of these indices and 6-bit palette; 0, or the errno if it fails.
int write_frame_png(const char *path, const uint8_t *pixels, const uint8_t *dac);
