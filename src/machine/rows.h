// Drawing a frame's rows on several processors. Band b of n is always rows b*rows/n up to
// (b+1)*rows/n, drawn by the same thread (band 0 by the caller), so a frame is the same whatever n,
// and it is complete when rows_run returns: the show's own flow stays on its one thread.
#pragma once

// Draws rows y0 <= y < y1 of frame k; bands of one frame run at the same time, on different threads.
typedef void (*row_procedure)(int k, int y0, int y1);

enum { ROWS_MAX_THREADS = 64 };

// Runs draw over rows 0 <= y < rows of frame k, one band a thread; returns when every band is done.
void rows_run(row_procedure draw, int k, int rows);
// The number of threads rows_run uses from now on, 1 to ROWS_MAX_THREADS (1: a plain call).
void rows_set_threads(int n);
int rows_threads(void);
// While kept (on the calling thread alone), rows_run draws every band itself: for a whole frame drawn on
// a thread of its own, beside others (ahead.h).
void rows_keep_on_thread(bool keep);
// True if rows_run, called now on this thread, shares the rows out.
bool rows_shared(void);
