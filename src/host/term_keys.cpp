#include "term_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cstdlib>

#include "keyboard.h"
#include "monotonic.h"

// The keys as tables, one a line.
// clang-format off
// The key a plain byte is: the same letters as in the window.
static bool plain_key(unsigned char c, player_command *out) {
  switch (c) {
    case 'q': case 'Q': *out = PLAYER_QUIT; return true;
    case ' ': case 'p': case 'P': *out = PLAYER_PAUSE; return true;
    case '.': *out = PLAYER_STEP_ON; return true;
    case ',': *out = PLAYER_STEP_BACK; return true;
    case 'm': case 'M': *out = PLAYER_MUTE; return true;
    case '9': *out = PLAYER_VOLUME_DOWN; return true;
    case '0': *out = PLAYER_VOLUME_UP; return true;
    case 's': case 'S': *out = PLAYER_SCREENSHOT; return true;
    case 'i': case 'I': *out = PLAYER_FIGURES; return true;
    case 'h': case 'H': *out = PLAYER_HELP; return true;
    default: return false;
  }
}

// The key of a whole sequence: ESC [ params final, or ESC O final (the keypad's application mode). The
// arrows and Home are the same in both; F1 is ESC O P, the rest ESC [ number ~. Modifiers (ESC [ 1 ; 5 C)
// are read past: the final names the key, or for ~ the number before them.
static bool sequence_key(const char *seq, int len, player_command *out) {
  const bool keypad = seq[1] == 'O';
  switch (seq[len - 1]) {
    case 'A': *out = PLAYER_SEEK_ON_5; return true;
    case 'B': *out = PLAYER_SEEK_BACK_5; return true;
    case 'C': *out = PLAYER_SEEK_ON_1; return true;
    case 'D': *out = PLAYER_SEEK_BACK_1; return true;
    case 'H': *out = PLAYER_HOME; return true;
    case 'P':
      if (!keypad) return false;
      *out = PLAYER_HELP;
      return true;
    case '~':
      if (keypad) return false;
      switch (std::atoi(seq + 2)) {
        case 1: case 7: *out = PLAYER_HOME; return true;
        case 5: *out = PLAYER_PREVIOUS_PART; return true;
        case 6: *out = PLAYER_NEXT_PART; return true;
        case 11: *out = PLAYER_HELP; return true;      // F1
        case 24: *out = PLAYER_SCREENSHOT; return true;  // F12
        default: return false;
      }
    default: return false;
  }
}

// clang-format on

void term_keys_feed(term_key_reader *r, const char *bytes, size_t n, double now_ms, void (*emit)(player_command)) {
  for (size_t i = 0; i < n; i++) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    player_command key;
    if (r->len == 0) {
      if (c == 0x1b) {
        r->seq[r->len++] = char(c);
        r->escape_at = now_ms;
      } else if (plain_key(c, &key)) {
        emit(key);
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
      emit(PLAYER_QUIT);
      i--;
      continue;
    }
    r->seq[r->len++] = char(c);
    bool final = r->seq[1] == 'O' ? true : (c >= 0x40 && c <= 0x7e);
    if (final) {
      if (sequence_key(r->seq, r->len, &key)) emit(key);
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
  if (lone) emit(PLAYER_QUIT);
}

// One reader for the whole run: a sequence may be cut between two reads.
static term_key_reader typed;

void term_keys_read_typed(void) {
  if (!kbd_is_raw()) return;
  double now = monotonic_ms();
  for (;;) {
    pollfd p = {STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) != 1 || !(p.revents & POLLIN)) break;
    char bytes[64];
    ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n <= 0) break;
    term_keys_feed(&typed, bytes, size_t(n), now, player_push);
  }
  term_keys_tick(&typed, now, player_push);
}
