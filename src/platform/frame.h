// The end of a frame: the one moment the show hands its screen to the platform.
#pragma once

// k for a picture's copy, which is stamped but takes no frame time.
enum { FRAME_PICTURE = -1 };

// Called after every finished scene frame (name: the scene, k: frame number from 0) and after a picture's
// copy (name: its file name, k: FRAME_PICTURE). Paces, presents, stamps and records the frame.
void end_of_frame(const char *name, int k);
