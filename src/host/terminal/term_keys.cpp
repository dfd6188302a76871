#include "terminal/term_keys.h"

#include <cstdlib>

#include "host_os.h"
#include "keyboard.h"
#include "keys/keys.h"
#include "monotonic.h"
#include "player/commands.h"

// The key of a whole sequence, by the key table's name: ESC [ params final, or ESC O final (the keypad's
// application mode). The arrows and Home are the same in both; F1 is ESC O P, the rest ESC [ number ~.
// Modifiers (ESC [ 1 ; 5 C) are read past: the final names the key, or for ~ the number before them.
static const char *sequence_key(const char *seq, int len) {
  const bool keypad = seq[1] == 'O';
  switch (seq[len - 1]) {
    case 'A': return "ArrowUp";
    case 'B': return "ArrowDown";
    case 'C': return "ArrowRight";
    case 'D': return "ArrowLeft";
    case 'H': return "Home";
    case 'P': return keypad ? "F1" : nullptr;
    case '~':
      if (keypad) return nullptr;
      switch (std::atoi(seq + 2)) {
        case 1:
        case 7: return "Home";
        case 5: return "PageUp";
        case 6: return "PageDown";
        case 11: return "F1";
        case 24: return "F12";
        default: return nullptr;
      }
    default: return nullptr;
  }
}

// A key pressed in the terminal: the command it has there, if any.
static void press(const char *name, void (*emit)(player_command)) {
  player_command command;
  if (name && key_command(name, KEYS_TERMINAL, false, &command)) emit(command);
}

void term_keys_feed(term_key_reader *r, const char *bytes, size_t n, double now_ms, void (*emit)(player_command)) {
  for (size_t i = 0; i < n; i++) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (r->len == 0) {
      if (c == 0x1b) {
        r->seq[r->len++] = char(c);
        r->escape_at = now_ms;
      } else {
        const char name[2] = {char(c), '\0'};  // a plain byte is the key of its character
        press(name, emit);
      }
      continue;
    }
    if (r->len == 1) {
      if (c == '[' || c == 'O') {
        r->seq[r->len++] = char(c);
        continue;
      }
      // Escape then anything else: the Escape key, then that byte as typed.
      r->len = 0;
      press("Escape", emit);
      i--;
      continue;
    }
    r->seq[r->len++] = char(c);
    bool final = r->seq[1] == 'O' ? true : (c >= 0x40 && c <= 0x7e);
    if (final) {
      press(sequence_key(r->seq, r->len), emit);
      r->len = 0;
    } else if (r->len == int(sizeof r->seq)) {
      r->len = 0;  // no sequence of ours is this long: dropped
    }
  }
}

void term_keys_tick(term_key_reader *r, double now_ms, void (*emit)(player_command)) {
  if (r->len == 0 || now_ms - r->escape_at < TERM_ESCAPE_WAIT_MS) return;
  bool lone = r->len == 1;
  r->len = 0;  // a sequence cut short is no key
  if (lone) press("Escape", emit);
}

// One reader for the whole run: a sequence may be cut between two reads.
static term_key_reader typed;

void term_keys_read_typed(void) {
  if (!kbd_is_raw()) return;
  double now = monotonic_ms();
  char bytes[64];
  while (size_t n = os_read_typed(bytes, sizeof bytes)) term_keys_feed(&typed, bytes, n, now, player_push);
  term_keys_tick(&typed, now, player_push);
}
