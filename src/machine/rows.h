// Drawing a frame's rows on several processors: each worker takes a fixed band of rows, so the frame is
// the same whatever their number, and it is complete when rows_run returns.
#pragma once

// Draws rows y0 <= y < y1 of frame k; bands of one frame may run at the same time, on different threads.
typedef void (*row_procedure)(int k, int y0, int y1);

// Runs draw over rows 0 <= y < rows of frame k, split into one band a thread; returns when every band is done.
void rows_run(row_procedure draw, int k, int rows);
// The number of threads rows_run uses from now on (1 for a plain call on the caller's thread).
void rows_set_threads(int n);
int rows_threads(void);
