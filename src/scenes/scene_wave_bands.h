// The wave bands: the fifth computed scene, 200 frames of drifting red and green bands.
#pragma once

enum { WAVE_BANDS_FRAMES = 200 };

// Draws frame k (0-based, phase t = 20k) of the bands into the frame buffer.
void draw_wave_bands_frame(int k);
// Loads the red and green ramps and runs all its frames.
void scene_wave_bands(void);
