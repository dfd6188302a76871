// The player around the show: what a viewer's keys do (quit, pause, step, seek, loop, volume, screenshot,
// the figures and the key help). The show's code never sees any of it: the keys reach the host's displays,
// which hand them over as commands, and the show's thread acts on them in the displays' idle and after each
// frame it shows.
#pragma once
#include <cstdint>

#include "vid.h"

enum player_command {
  PLAYER_QUIT,
  PLAYER_PAUSE,      // pause, or go on
  PLAYER_STEP_ON,    // the next frame, paused
  PLAYER_STEP_BACK,  // the previous frame, paused
  PLAYER_SEEK_ON_1,  // show time 1 s on
  PLAYER_SEEK_BACK_1,
  PLAYER_SEEK_ON_5,
  PLAYER_SEEK_BACK_5,
  PLAYER_NEXT_PART,  // the next picture or scene
  PLAYER_PREVIOUS_PART,
  PLAYER_HOME,  // the running order from its start
  PLAYER_MUTE,  // sound off, or on again
  PLAYER_VOLUME_DOWN,
  PLAYER_VOLUME_UP,
  PLAYER_SCREENSHOT,
  PLAYER_FIGURES,  // the figures line on or off
  PLAYER_HELP,     // the key help on or off
  PLAYER_SEEK_TO,  // to a show time (player_seek_to)
};

// Hands a command to the show's thread, which acts on it at its next idle or shown frame; safe from any thread.
void player_push(player_command command);
// A seek to show time ms (a click on a seek bar), as a command; safe from any thread.
void player_seek_to(double ms);

// Puts the player around the display: returns the driver to register in its place. show_ms is the show's
// length, for the figures; the options (volume, loop, screenshot folder) come from host_opt.
const vid_driver *player_start(const vid_driver *display, double show_ms);

// Runs the show (its entry routine) to its end, and again from its start after every restart (a seek back,
// Home, --loop), with afresh() putting the show's own memory back as it was at load time first. The status
// to exit with when the show returns.
// The first run begins at host_opt.start_ms, the frame there shown first with the music from there.
int player_run(int (*show)(void), void (*afresh)(void));

// The window's icon: a board of cells (0 black, else red), columns x rows, as the logo is laid out. Null
// (the default) for none.
void player_set_icon(const int32_t *cells, int columns, int rows);
// For the window: the icon's cells, or null.
const int32_t *player_icon(int *columns, int *rows);
