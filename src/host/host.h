// The host: everything around the show that the command line asks for, fitted to the machine. The rooms
// (one folder a job) are tied together here, and what differs by platform comes through platform.h.
#pragma once

// Sets up what host_opt asks for: the way out, the data folder, signals, the trace and the frames, the
// recording, the keyboard, the show clock, the display and the sound device, and the player around a show
// played live. show_ms is the show's length at host_opt.fps, for a recording's progress and the player's
// figures. False, with one line on stderr, if an output cannot be opened.
bool host_start(double show_ms);

// Runs the show (its entry routine; afresh() puts its memory back as at load time before each new run) and
// ends the program with its status. A window takes the main thread for itself and the show gets one of its
// own; any other display leaves the show on this one.
[[noreturn]] void host_run(int (*show)(void), void (*afresh)(void));
