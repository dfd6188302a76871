// The window (SDL2): the show's frames drawn sharp and at the VGA monitor's shape, the player's overlay over
// them, the player's keys read from it. It lives on the program's main thread, which SDL asks video and
// events to be on (and macOS makes windows nowhere else); the show runs on a thread of its own.
#pragma once
#include "vid.h"

// The display, as the show's thread sees it: open, close, present and idle hand over to the main thread.
extern const vid_driver vid_window_driver;

// Runs show() on a thread of its own, then sys_exit with its status there; the calling thread (the
// program's main thread) is the window's from now on, until the process ends. Never returns.
[[noreturn]] void window_main(int (*show)(void));
