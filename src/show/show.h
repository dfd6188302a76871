// The show's entry routine and its fixed running order.
#pragma once

#include "pictures/picture.h"
#include "scenes/scene_flag_plasma.h"
#include "scenes/scene_grey_tunnel.h"
#include "scenes/scene_rotozoom.h"
#include "scenes/scene_warp_tunnel.h"
#include "scenes/scene_wave_bands.h"
#include "scenes/scene_wave_plaid.h"

// The pause after the second picture, on top of its own hold.
constexpr int SHOW_EXTRA_PAUSE_MS = 1000;
// The show's length: its scene frames, and the holds of its four pictures with the one pause.
constexpr int SHOW_SCENE_FRAMES = int(GREY_TUNNEL_FRAMES) + int(WAVE_PLAID_FRAMES) + int(FLAG_PLASMA_FRAMES) +
                                  int(WARP_TUNNEL_FRAMES) + int(WAVE_BANDS_FRAMES) + int(ROTOZOOM_FRAMES);
constexpr int SHOW_HOLD_MS = 4 * PICTURE_HOLD_MS + SHOW_EXTRA_PAUSE_MS;

// Runs the whole show; returns 0 when Escape ends it before the first picture, else exits with status 1.
int run_show(void);
