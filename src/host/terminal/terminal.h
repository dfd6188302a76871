// The terminal display: the show drawn in half blocks of 24-bit colour on the terminal on standard
// output, at the show's pace and never holding it up, with the player's keys read from standard input and
// its overlay as a status line and a box of text. Its frame encoder is term_canvas.h, its keys term_keys.h.
#pragma once
#include "vid.h"

// Open fails when standard output is not a terminal.
extern const vid_driver vid_term_driver;
