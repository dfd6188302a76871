// The DOS keyboard services, read from standard input without waiting and without echo.
#pragma once

// Puts a terminal on standard input into non-canonical, no-echo mode, keeping what was typed ahead;
// the way out gives it back (kbd_shutdown).
void kbd_init(void);
// True while the terminal on standard input is in the show's settings: keys come one at a time, unechoed,
// and are the show's to read (not while it is given back, stopped or in the background).
bool kbd_is_raw(void);
// Gives the terminal back its settings; safe to call more than once.
void kbd_shutdown(void);
// While quiet, no key is waiting and nothing is read: what is typed is left to another reader of standard
// input (a restarted show's check at its start must not take a player's keys).
void kbd_set_quiet(bool quiet);
// True if a key is waiting; never waits.
bool key_waiting(void);
// The waiting key as a code 0..255 (Escape is 27); waits for one if none is there.
int read_key(void);
