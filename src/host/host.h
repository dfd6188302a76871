// The host: everything around the show that the command line asks for, fitted to the machine.
#pragma once

// Sets up what host_opt asks for: the data folder, signals, the trace and the frames, the recording, the
// keyboard, the show clock, the display and the sound device, and the player around a show played live.
// show_ms is the show's length at host_opt.fps, for a recording's progress and the player's figures.
// False, with one line on stderr, if an output cannot be opened.
bool host_start(double show_ms);
