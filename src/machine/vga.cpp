#include "vga.h"

#include <cstring>

uint8_t vga_memory[VGA_PIXELS];
constinit thread_local uint8_t *frame_buffer = vga_memory;
uint8_t vga_dac[VGA_DAC_BYTES];

static int dac_index;  // entry the next data write goes to
static int dac_step;   // 0, 1, 2: red, green, blue

// The BIOS's power-on palette: the sixteen text colours, then a grey ramp. Entry 0 is black, so a cleared
// screen is black whatever else the palette holds; the show always loads its own before drawing.
static void load_default_palette(void) {
  static const uint8_t ega[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
                                     {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                     {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  std::memset(vga_dac, 0, sizeof vga_dac);
  std::memcpy(vga_dac, ega, sizeof ega);
  static const uint8_t grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; i++)
    for (int c = 0; c < 3; c++) vga_dac[(16 + i) * 3 + c] = grey[i];
}

void vga_power_on_13h(void) {
  std::memset(vga_memory, 0, sizeof vga_memory);
  load_default_palette();
  dac_index = 0;
  dac_step = 0;
}

void vga_restart(void) {
  std::memset(vga_memory, 0, sizeof vga_memory);
  std::memset(vga_dac, 0, sizeof vga_dac);
  dac_index = 0;
  dac_step = 0;
}

void vga_out(int port, uint8_t value) {
  if (port == VGA_DAC_WRITE_INDEX) {
    dac_index = value;
    dac_step = 0;
  } else if (port == VGA_DAC_DATA) {
    vga_dac[dac_index * 3 + dac_step] = value & 63;
    if (++dac_step == 3) {  // the hardware moves on to the next entry by itself
      dac_step = 0;
      dac_index = (dac_index + 1) & 255;
    }
  }
}
