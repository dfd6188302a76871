// The player around a show that is watched as it plays: what a viewer's keys do (quit, pause, step, seek,
// loop, volume, screenshot, the figures and the key help). The show's code never sees any of it: the keys
// reach the host's displays, which hand them over as commands, and the show's thread acts on them at its
// polls (every frame and every tick of a wait).
#pragma once
#include <cstdint>

#include "keys/keys.h"
#include "player/commands.h"  // player_push, for the displays
#include "player/parts.h"


// Puts the player around the show: from now on it is told of every frame and acts at every poll. show_ms is
// the show's length, for the figures; the options (volume, loop, screenshot folder) come from host_opt.
void player_start(double show_ms);

// Runs the show (its entry routine) to its end, and again from its start after every restart (a seek back,
// Home, --loop), with afresh() putting the show's own memory back as it was at load time first; the first
// run begins at host_opt.start_ms, the frame there shown first. The status to exit with when the show
// returns.
int player_run(int (*show)(void), void (*afresh)(void));

// The show's parts at the pace it plays at (host_opt.fps, which is set before the first call).
const show_parts &player_parts(void);

// For the way out: what was typed for the player and not read is discarded, never left for the shell.
void player_give_back_keys(void);

// The window's icon: a board of cells (0 black, else red), columns x rows, as the logo is laid out. Null
// (the default) for none.
void player_set_icon(const int32_t *cells, int columns, int rows);
// For the window: the icon's cells, or null.
const int32_t *player_icon(int *columns, int *rows);
