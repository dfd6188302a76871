/*
 * Holds the key table and two walks over it: one turns a key's name into a command, the other
 * prints a help line. Both skip lines whose where bits miss the caller's and go in table order, so
 * a line added here reaches lookup and help together. "f" stands in two lines, told apart by those
 * bits.
 */
#include "keys/keys.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// clang-format off
const key_binding key_table[] = {
  {"Escape, q", "quit (in full screen Escape leaves it first)", KEYS_NATIVE | KEYS_WEB, false,
   {{"Escape", PLAYER_QUIT}, {"q", PLAYER_QUIT}}},
  {"Space, p", "pause / go on", KEYS_NATIVE | KEYS_WEB, false, {{" ", PLAYER_PAUSE}, {"p", PLAYER_PAUSE}}},
  {". ,", "next / previous frame", KEYS_NATIVE | KEYS_WEB, true, {{".", PLAYER_STEP_ON}, {",", PLAYER_STEP_BACK}}},
  {"Right, Left", "1 s on / back", KEYS_NATIVE | KEYS_WEB, true,
   {{"ArrowRight", PLAYER_SEEK_ON_1}, {"ArrowLeft", PLAYER_SEEK_BACK_1}}},
  {"Up, Down", "5 s on / back", KEYS_NATIVE | KEYS_WEB, true,
   {{"ArrowUp", PLAYER_SEEK_ON_5}, {"ArrowDown", PLAYER_SEEK_BACK_5}}},
  {"Page Down, Page Up", "next / previous picture or scene", KEYS_NATIVE | KEYS_WEB, false,
   {{"PageDown", PLAYER_NEXT_PART}, {"PageUp", PLAYER_PREVIOUS_PART}}},
  {"Home", "from the start", KEYS_NATIVE | KEYS_WEB, false, {{"Home", PLAYER_HOME}}},
  {"m", "sound off / on", KEYS_NATIVE | KEYS_WEB, false, {{"m", PLAYER_MUTE}}},
  {"9, 0", "volume down / up", KEYS_NATIVE | KEYS_WEB, true, {{"9", PLAYER_VOLUME_DOWN}, {"0", PLAYER_VOLUME_UP}}},
  {"s, F12", "screenshot (the PNG --frames writes)", KEYS_NATIVE | KEYS_WEB, false,
   {{"s", PLAYER_SCREENSHOT}, {"F12", PLAYER_SCREENSHOT}}},
  {"i", "figures over the picture (the terminal: the parts bar too)", KEYS_NATIVE | KEYS_WEB, false, {{"i", PLAYER_FIGURES}}},
  {"h, F1", "these keys over the picture", KEYS_NATIVE | KEYS_WEB, false, {{"h", PLAYER_HELP}, {"F1", PLAYER_HELP}}},
  {"F11, Alt+Enter, f", "full screen (window)", KEYS_WINDOW, false,
   {{"F11", PLAYER_FULL_SCREEN}, {"Alt+Enter", PLAYER_FULL_SCREEN}, {"f", PLAYER_FULL_SCREEN}}},
  // The browser keeps F11 for its own full screen.
  {"f", "full screen", KEYS_WEB, false, {{"f", PLAYER_FULL_SCREEN}}},
  {"l", "copy a link to this moment", KEYS_WEB, false, {{"l", PLAYER_LINK}}},
};
// clang-format on
const int key_table_lines = int(sizeof key_table / sizeof key_table[0]);

bool key_command(const char *name, int where, bool repeat, player_command *command) {
  char lower[2] = {name[0], '\0'};
  // Only one-character names are folded: "Q" finds "q", but "ArrowUp" must match exactly. The cast
  // keeps bytes above 127 valid for tolower.
  if (name[0] && !name[1]) {
    lower[0] = char(std::tolower(static_cast<unsigned char>(name[0])));
    name = lower;
  }
  for (const key_binding &b : key_table) {
    if (!(b.where & where)) continue;
    for (const auto &k : b.keys) {
      if (!k.name || std::strcmp(k.name, name)) continue;
      // The first match decides: a refused repeat ends the search and leaves *command unset.
      if (repeat && !b.repeats) return false;
      *command = k.command;
      return true;
    }
  }
  return false;
}

bool key_help_line(int where, int i, char *line, int size) {
  for (const key_binding &b : key_table) {
    // The || leaves i alone on lines filtered out, so it counts only lines of where: for KEYS_WEB,
    // i = 12 passes over the window's full-screen line and gives the web's "f".
    if (!(b.where & where) || i-- > 0) continue;
    std::snprintf(line, size_t(size), "%-20s%s", b.words, b.does);
    return true;
  }
  return false;
}
