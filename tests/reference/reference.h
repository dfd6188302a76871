// The straightforward versions of the tables and the computed scenes, one pixel at a time as first
// written. The show's own code computes the same bytes faster; the tests hold it to these.
#pragma once
#include <cstdint>

// The reference tables, filled by ref_precompute_tables and read by the reference scenes.
extern int32_t ref_wave_table[65536];
extern int32_t ref_tunnel_table[64000];
void ref_precompute_tables(void);

// Each draws its frame into frame_buffer from the reference tables, tile grids included.
void ref_draw_grey_tunnel_frame(int k);
void ref_draw_wave_plaid_frame(int k);
void ref_draw_flag_plasma_frame(int k);
void ref_draw_warp_tunnel_frame(int k);
void ref_draw_wave_bands_frame(int k);
// The rotozoom from texture_buffer at angle a.
void ref_draw_rotozoom_frame(float a);
// The flag's or the logo's blocks at turn t, drawn column by column over what frame_buffer holds.
void ref_draw_tile_grid(const int32_t *cells, int columns, int rows, double distance, float t);

// The window's CPU scaling: taps as scale_axis makes them ({a, b, w} per column and per row).
struct ref_tap {
  uint16_t a, b, w;
};
void ref_scale_frame(const uint8_t *pixels, const uint32_t *argb, const ref_tap *cols, int out_w, const ref_tap *rows,
                     int out_h, uint32_t *dst, int pitch);
