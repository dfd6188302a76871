// The warp tunnel: the fourth computed scene, 96 frames of red and green.
#pragma once

enum { WARP_TUNNEL_FRAMES = 96 };

// Draws frame k (0-based) of the warp tunnel into the frame buffer.
void draw_warp_tunnel_frame(int k);
// Loads the red and green ramps and runs all its frames.
void scene_warp_tunnel(void);
