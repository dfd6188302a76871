// The grey tunnel: the first computed scene, 84 frames.
#pragma once

enum { GREY_TUNNEL_FRAMES = 84 };

// Draws frame k (0-based) of the grey tunnel into the frame buffer.
void draw_grey_tunnel_frame(int k);
// Loads the grey ramps and runs all its frames.
void scene_grey_tunnel(void);
