// The screen: the mode 0x13 frame buffer, the mode switch, the palette and the ramp palettes.
#pragma once
#include <cstdint>

#include "vga.h"

enum { SCREEN_WIDTH = 320, SCREEN_HEIGHT = 200, SCREEN_PIXELS = SCREEN_WIDTH * SCREEN_HEIGHT };
enum { MODE_TEXT = 0x03, MODE_320X200X256 = 0x13 };

// The visible screen is frame_buffer, the machine's video memory as the calling thread reaches it (vga.h):
// pixel (x, y) is byte y*320 + x; a store shows at once.

// The four-ramp palettes the scenes load: colour A on entries 0..127, colour B on 128..255.
enum ramp_variant { RAMP_GREY, RAMP_RED_GREEN, RAMP_GREY_BLUE };

// Sets the video mode (0x13 clears the screen to black, 0x03 is text).
void set_video_mode(int mode);
// Programs one palette entry; intensities 0..63.
void set_dac_entry(int index, int red, int green, int blue);
// Programs all 256 entries as four 64-step ramps of the variant's two colours.
void load_ramp_palette(ramp_variant variant);
