// The DOS keyboard services on Windows: standard input read without waiting and without echo. A console
// gives its keys as characters, the others as virtual-terminal sequences (Escape [ A for Up), as a
// terminal does; a pipe or a file is read as it comes.
#include <windows.h>

#include "keyboard.h"

static HANDLE input;
static DWORD saved_mode;
static bool console_changed;
static int pending = -1;  // a key read ahead by key_waiting
static bool quiet;

void kbd_init(void) {
  input = GetStdHandle(STD_INPUT_HANDLE);
  if (!input || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &saved_mode)) return;
  // Ctrl+C stays the console's event (sys_win.cpp), not a character.
  const DWORD raw = (saved_mode & ~DWORD(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_PROCESSED_INPUT |
                    ENABLE_VIRTUAL_TERMINAL_INPUT;
  if (!SetConsoleMode(input, raw) && !SetConsoleMode(input, raw & ~DWORD(ENABLE_VIRTUAL_TERMINAL_INPUT))) return;
  console_changed = true;  // the way out (host_quit) gives it back
}

void kbd_shutdown(void) {
  if (!console_changed) return;
  SetConsoleMode(input, saved_mode);
  console_changed = false;
}

void kbd_set_quiet(bool q) { quiet = q; }

bool kbd_is_raw(void) { return console_changed; }

// The next character the console has without waiting, or -1: key presses only.
static int console_byte(void) {
  DWORD count = 0;
  while (GetNumberOfConsoleInputEvents(input, &count) && count > 0) {
    INPUT_RECORD record;
    DWORD read = 0;
    if (!ReadConsoleInputA(input, &record, 1, &read) || read != 1) return -1;
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    char c = record.Event.KeyEvent.uChar.AsciiChar;
    if (c == 0) continue;  // a key with no character of its own (Shift, F5)
    return (unsigned char)c;
  }
  return -1;
}

// A pipe's next byte if one is there, or -1; a file's next byte; -1 at the end of either.
static int stream_byte(void) {
  DWORD type = GetFileType(input);
  if (type == FILE_TYPE_PIPE) {
    DWORD available = 0;
    if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) || available == 0) return -1;
  } else if (type != FILE_TYPE_DISK) {
    return -1;
  }
  unsigned char c;
  DWORD read = 0;
  if (!ReadFile(input, &c, 1, &read, nullptr) || read != 1) return -1;
  return c;
}

bool key_waiting(void) {
  if (quiet) return false;
  if (pending >= 0) return true;
  if (!input) input = GetStdHandle(STD_INPUT_HANDLE);
  if (!input || input == INVALID_HANDLE_VALUE) return false;
  DWORD mode;
  pending = GetConsoleMode(input, &mode) ? console_byte() : stream_byte();
  return pending >= 0;
}

int read_key(void) {
  while (pending < 0) {
    if (key_waiting()) break;
    DWORD mode;
    if (!input || input == INVALID_HANDLE_VALUE) return 0;
    if (!GetConsoleMode(input, &mode)) {
      // A pipe or a file: a blocking read, whose end is the end of input.
      unsigned char c;
      DWORD read = 0;
      if (!ReadFile(input, &c, 1, &read, nullptr) || read != 1) return 0;
      return c;
    }
    WaitForSingleObject(input, INFINITE);
  }
  int key = pending;
  pending = -1;
  return key;
}
