// The end of a frame: the one moment the show hands its screen to the machine.
#pragma once
#include <cstdint>

// k for a picture's copy, which is stamped but takes no frame time.
enum { FRAME_PICTURE = -1 };

// Called after every finished scene frame (name: the scene, k: frame number from 0) and after a picture's
// copy (name: its file name, k: FRAME_PICTURE). Paces, presents, and tells the frame listeners.
void end_of_frame(const char *name, int k);

// Told of every shown frame: label "picture <name>" or "<scene> <k>", video memory, the DAC, show time.
typedef void (*frame_listener)(const char *label, const uint8_t *pixels, const uint8_t *dac, double show_ms);
// Adds a listener; they are told in the order they were added.
void frame_add_listener(frame_listener listener);
