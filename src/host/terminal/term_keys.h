// Reading a terminal's keys: bytes as typed, escape sequences for the arrows and the function keys, and a
// lone Escape told from the start of a sequence by the time after it.
#pragma once
#include <cstddef>

#include "keys/keys.h"

// How long an Escape waits for the rest of a sequence before it counts as the Escape key.
constexpr double TERM_ESCAPE_WAIT_MS = 40;

struct term_key_reader {
  char seq[16];
  int len = 0;           // bytes of an unfinished escape sequence in seq
  double escape_at = 0;  // when its Escape came
};

// Takes n bytes typed by now_ms; emits a command for each key that has one.
void term_keys_feed(term_key_reader *reader, const char *bytes, size_t n, double now_ms, void (*emit)(player_command));
// A lone Escape that waited TERM_ESCAPE_WAIT_MS by now_ms is the Escape key; a sequence left unfinished
// that long is dropped.
void term_keys_tick(term_key_reader *reader, double now_ms, void (*emit)(player_command));

// Reads the keys typed on standard input while the keyboard is the show's (raw, see kbd_is_raw) and hands
// the player their commands; never waits. For every display of a show played live: the terminal's, and
// those that have no keys of the terminal's own (none, unseen, the window).
void term_keys_read_typed(void);
