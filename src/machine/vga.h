// The VGA adapter in mode 0x13 as the show's code reaches it: linear video memory and the DAC ports.
#pragma once
#include <cstdint>

enum { VGA_WIDTH = 320, VGA_HEIGHT = 200, VGA_PIXELS = VGA_WIDTH * VGA_HEIGHT, VGA_DAC_BYTES = 768 };
enum { VGA_DAC_WRITE_INDEX = 0x3C8, VGA_DAC_DATA = 0x3C9 };
enum { VGA_MODE_TEXT = 0x03, VGA_MODE_13H = 0x13 };

// The 64000 bytes at 0xA0000: one palette index a pixel, row-major, row 0 at the top.
extern uint8_t vga_memory[VGA_PIXELS];
// Where the calling thread's stores to the screen land: vga_memory itself, except on a thread that draws a
// frame ahead of the show (ahead.h) or a band of the show's frame (rows.h), which has its screen set here.
extern constinit thread_local uint8_t *frame_buffer;
// The DAC's 256 entries as red, green, blue, each 0..63.
extern uint8_t vga_dac[VGA_DAC_BYTES];

// The level a 6-bit DAC intensity drives, on an 8-bit scale: the top bits repeat below, so 63 is 255.
// Every display, frame file and recording shows the palette through this.
constexpr uint8_t dac_to_8bit(uint8_t v) { return uint8_t(v << 2 | v >> 4); }

// What the switch to mode 0x13 does to the adapter (vga_mode.h): the memory cleared, the BIOS's default
// palette loaded, the DAC's write index at entry 0.
void vga_power_on_13h(void);
// Video memory and the DAC zeroed, as at power-on, for a fresh start of the show; the mode and the display
// stay as they are.
void vga_restart(void);
// An OUT instruction: index and data ports of the DAC behave as the hardware's; other ports are ignored.
void vga_out(int port, uint8_t value);
