// The recording's progress bar on standard error, drawn only when that is a terminal.
#pragma once
#include <cstdint>

// The bar's whole: the frames the show is expected to make, at fps frames a second of show time.
void progress_start(int64_t expected_frames, double fps);
// Draws the bar for frames made so far, at most every 100 ms of real time.
void progress_update(int64_t frames);
// Ends the bar's line if one was drawn; if complete, first draws it once more for frames.
void progress_end(bool complete, int64_t frames);
