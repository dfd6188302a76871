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

// The frames of the running order are numbered from 0 at its start (and again at a restart).
// Told of each frame as it is finished, whether it is then shown or skipped: its number, end_of_frame's name
// and k, and its due time (on the schedule, during a skip).
typedef void (*frame_schedule_listener)(long number, const char *name, int k, double due_ms);
// The one schedule listener; null for none.
void frame_set_schedule_listener(frame_schedule_listener listener);
// The number of the frame shown last (already while the display presents it), -1 before the first.
long frame_shown_number(void);
// How many frames of the running order were finished so far, shown or skipped.
long frame_count(void);

// The frame a skip ends at, given its number, name and k; null: the target show time alone decides.
typedef bool (*frame_skip_stop)(long number, const char *name, int k);
// A skip, on the real clock: from now on frames (the one waiting for its time included) are computed but
// neither shown, nor told to the frame listeners, nor waited for, and waits take no time, on the virtual
// schedule. It ends at the first frame `stop` accepts, shown at once with the clock going on from its due
// time; or where the schedule passes until_ms, the frame an unbroken run shows at until_ms being shown and
// the clock going on from until_ms. On the virtual clock a frame lasts until the next is due, a scene frame
// its period and a picture its hold: the frame whose time holds until_ms is shown, stamped until_ms, and the
// clock goes on as in an unbroken run.
void frame_skip(double until_ms, frame_skip_stop stop);
// True while a skip runs.
bool frame_skipping(void);
// The show's running order has come to its end with a skip still under way (a seek past the end): the skip
// ends there, the last frame it passed over shown at the end's show time, and a held clock (a paused player)
// is waited out on that frame; a skip begun meanwhile lands there too. Nothing otherwise.
void frame_skip_lands_at_show_end(void);
// No skip, no frames: the numbers start from 0 again, for a fresh start of the show.
void frame_restart(void);
