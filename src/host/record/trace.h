// What the show showed: one trace line and optionally one PNG per shown frame.
#pragma once
#include <cstdint>

// Opens the trace (path "-" is standard output) and the frames folder (made if missing); either may be null.
// From then on every shown frame is traced. False, with one line on stderr, if one cannot be opened.
bool trace_open(const char *path, const char *frames_dir);
// For the way out: closes the trace (one that failed is removed, if it is a file of its own) and returns
// the status to end with: 3, or 141 when its reader went away, if a complete show's trace could not be
// finished; else the one given. Nothing for a trace never opened.
int trace_close(int status);

