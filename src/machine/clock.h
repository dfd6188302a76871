// The show clock: the run-time's millisecond wait, and the pace of scene frames.
#pragma once

// Where real time comes from: the system's steady clock, unless a test puts one of its own in.
struct clock_source {
  double (*now_ms)(void);             // milliseconds on a steady clock, from any origin
  void (*sleep_until_ms)(double ms);  // returns once now_ms() has reached ms
  // Milliseconds of CPU time the calling thread has used; null if unknown, and then a stop that only a
  // SIGCONT tells of (SIGSTOP) is not made up for.
  double (*busy_ms)(void);
};

// Real time comes from this source from the next clock_init on; null for the system's steady clock.
void clock_use_source(const clock_source *source);
// Starts the show clock at 0. Virtual: time moves only by waits and frames; paced: scene frames keep to fps.
// Real time stands still while the show is stopped (Ctrl+Z): the show goes on from where it was, in step
// with the soundtrack, which is paused too. Called on the show's thread, as everything here is.
void clock_init(bool virtual_time, double fps, bool paced);
// Milliseconds since the show began: virtual time, or real time less the time the show was stopped.
double clock_show_ms(void);
// The run-time's wait: returns after ms milliseconds of show time, keeping the display alive meanwhile.
void wait_ms(int ms);
// Before a frame is shown: waits for its due time, the end of the last frame's period or of the last wait.
// A picture or a scene's first frame that comes later than that is due at once and starts the count afresh.
void clock_frame_due(bool scene_frame, bool first_of_scene);
// After a scene frame is shown: the next one is due 1000/fps ms later.
void clock_frame_shown(void);
// Calls on_advance with the new show time whenever virtual time moves on (null for none).
void clock_set_listener(void (*on_advance)(double show_ms));
// Real milliseconds since the show began less the time it was stopped, whatever the mode (for pacing and
// progress).
double clock_real_ms(void);
