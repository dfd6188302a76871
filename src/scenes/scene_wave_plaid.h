// The wave plaid: the second computed scene, 200 frames of red and green bands under the turning logo.
#pragma once

enum { WAVE_PLAID_FRAMES = 200 };

// Draws frame k (0-based, frame counter T = 20k) of the plaid and the logo over it.
void draw_wave_plaid_frame(int k);
// Loads the red and green ramps and runs all its frames.
void scene_wave_plaid(void);
