// The player's keys: each key, what it does and the words that say so, in one table. The window, the
// terminal and the web page name their keys as the table does and look them up in it; the overlay's help,
// --help and (held to it by a test) the README and the manual page say what it says.
#pragma once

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
  PLAYER_FIGURES,      // the figures line on or off
  PLAYER_HELP,         // the key help on or off
  PLAYER_FULL_SCREEN,  // the display's own: the window (or the page) full screen or not
  PLAYER_LINK,         // the page's own: a link to the moment on the screen, copied
  PLAYER_SEEK_TO,      // to a show time: a click on a seek bar, no key's (player_seek_to)
};

// Where a key works: in the window, in the terminal, on the web page.
enum { KEYS_WINDOW = 1, KEYS_TERMINAL = 2, KEYS_WEB = 4, KEYS_NATIVE = KEYS_WINDOW | KEYS_TERMINAL };

// One line of the help: its keys, each by name, and what they do.
struct key_binding {
  const char *words;  // the keys as the help names them, "Escape, q"
  const char *does;   // what they do, "quit"
  int where;          // KEYS_*
  bool repeats;       // held down, it acts again (moving through the show); else once a press
  struct {
    const char *name;  // a printable key by its character, the others by the names browsers give them
    player_command command;
  } keys[3];           // null names after the last
};

extern const key_binding key_table[];
extern const int key_table_lines;

// The command of the key called name (a letter in either case) where it was pressed; false if it has none
// there, or if it is a held key's repeat and its line does not repeat.
bool key_command(const char *name, int where, bool repeat, player_command *command);

// The help's line i for the keys of where, "Escape, q           quit"; false past the last.
bool key_help_line(int where, int i, char *line, int size);
