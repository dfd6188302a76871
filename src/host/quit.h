// The way out of the program, whatever leads to it: the show's end, a key, the window closed, a signal, an
// output that failed, a fatal line.
#pragma once

// Closes everything in the one order written in it and returns the status to end with (the machine's
// sys_exit calls it once; host_start sets it).
int host_quit(int status);
