// The flag plasma: the third computed scene, 200 frames of grey and blue plasma under the turning flag.
#pragma once

enum { FLAG_PLASMA_FRAMES = 200 };

// Draws frame k (0-based, frame counter T = 20k) of the plasma and the flag over it.
void draw_flag_plasma_frame(int k);
// Loads the grey and blue ramps and runs all its frames.
void scene_flag_plasma(void);
