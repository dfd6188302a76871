// The host's displays, one file each, and the choice between them.
#pragma once
#include "options/options.h"
#include "terminal/terminal.h"
#include "vid.h"
#include "window/window.h"

// No display at all: headless runs and recordings.
extern const vid_driver vid_null_driver;
// No display, said in one line at the mode switch: auto found neither a window system nor a terminal.
extern const vid_driver vid_unseen_driver;

// The driver for --display. Auto takes the window where a window system is, else the terminal on standard
// output, else the unseen one; headless runs get none from auto.
const vid_driver *vid_choose(display_kind kind);
