// Whole frames drawn ahead of the show on other threads. A scene's frame depends on its number and the
// tables alone, so while the show's thread is at frame k, other threads may draw frames k+1, k+2, ...,
// each into a screen of its own (frame_buffer, vga.h, is the calling thread's screen); the show's thread
// takes each frame in its turn and copies it to video memory. The show's code sees one thread and one
// screen: it draws the frame itself whenever no other thread has it ready.
#pragma once

// Draws frame k of a scene into frame_buffer; reads nothing that the frames of the scene write.
typedef void (*frame_procedure)(int k);

enum { AHEAD_MAX_THREADS = 64 };

// Frame k (0 <= k < frames) of the scene that draw draws, in video memory when this returns, the same as
// draw(k) on this thread would leave it. Called by a scene for its frames in turn from 0; frames of the same
// draw that follow k may meanwhile be drawn on other threads.
void frame_draw(frame_procedure draw, int k, int frames);
// The threads that draw whole frames, the show's own included, 1 to AHEAD_MAX_THREADS (1: every frame is
// drawn where frame_draw is called). Waits for any frame still being drawn.
void ahead_set_threads(int n);
int ahead_threads(void);
// Forgets every frame drawn ahead and waits for those being drawn, so that nothing of the show's memory is
// read by another thread until the next frame_draw: for a fresh start of the show.
void ahead_drop(void);
