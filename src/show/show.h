// The show's entry routine and its fixed running order.
#pragma once

// The show's length: its scene frames (84 + 200 + 200 + 96 + 200 + 200) and its timed holds and pause.
constexpr int SHOW_SCENE_FRAMES = 980, SHOW_HOLD_MS = 5000;

// Runs the whole show; returns 0 when Escape ends it before the first picture, else exits with status 1.
int run_show(void);
