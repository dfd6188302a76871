#include "display/screen.h"

#include "vga.h"
#include "vga_mode.h"

void set_video_mode(int mode) { vga_set_mode(mode & 0xFF); }

void set_dac_entry(int index, int red, int green, int blue) {
  // The index is written for every entry: the DAC's auto-increment is never relied on.
  vga_out(VGA_DAC_WRITE_INDEX, uint8_t(index));
  vga_out(VGA_DAC_DATA, uint8_t(red));
  vga_out(VGA_DAC_DATA, uint8_t(green));
  vga_out(VGA_DAC_DATA, uint8_t(blue));
}

static void set_ramp_colour(int index, int k, bool red, bool green, bool blue) {
  set_dac_entry(index, red ? k : 0, green ? k : 0, blue ? k : 0);
}

void load_ramp_palette(ramp_variant variant) {
  // Channels lit by colour A (entries 0..127) and colour B (128..255): red, green, blue.
  static const bool lit[3][2][3] = {
      {{true, true, true}, {true, true, true}},      // RAMP_GREY
      {{true, false, false}, {false, true, false}},  // RAMP_RED_GREEN
      {{true, true, true}, {false, false, true}},    // RAMP_GREY_BLUE
  };
  const bool *a = lit[variant][0];
  const bool *b = lit[variant][1];
  for (int k = 0; k < 64; k++) set_ramp_colour(k, k, a[0], a[1], a[2]);
  for (int k = 0; k < 64; k++) set_ramp_colour(127 - k, k, a[0], a[1], a[2]);
  for (int k = 0; k < 64; k++) set_ramp_colour(128 + k, k, b[0], b[1], b[2]);
  for (int k = 0; k < 64; k++) set_ramp_colour(255 - k, k, b[0], b[1], b[2]);
}
