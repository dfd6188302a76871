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
// True on the virtual clock (clock_init's virtual_time).
bool clock_is_virtual(void);
// A scene frame's period, 1000/fps milliseconds.
double clock_frame_period_ms(void);
// The run-time's wait: returns after ms milliseconds of show time, keeping the display alive meanwhile.
void wait_ms(int ms);
// A finished frame's due time: the end of the last frame's period or of the last wait. A picture or a scene's
// first frame that comes later than that is due at once and starts the count afresh.
double clock_frame_time(bool scene_frame, bool first_of_scene);
// Before that frame is shown: waits for its due time. False if a skip began meanwhile (see frame_skip).
bool clock_frame_wait(void);
// After a scene frame is shown: the next one is due 1000/fps ms later.
void clock_frame_shown(void);
// How long a sleeping show sleeps at most between two looks at the display and the signals (sys_poll,
// vid_idle): 4 ms unless set, for a window's or a terminal's keys and redraws; a show seen nowhere looks
// only for the signals, and far less often.
void clock_set_tick_ms(double ms);
// Calls on_advance with the new show time whenever virtual time moves on (null for none).
void clock_set_listener(void (*on_advance)(double show_ms));
// Real milliseconds since the show began less the time it was stopped or held, whatever the mode (for
// pacing and progress); safe from any thread.
double clock_real_ms(void);

// Holds the real clock (true) or lets it go on (false): while held, show time stands still and nothing falls
// due, so that after the hold every due time is as far ahead as it was.
void clock_hold(bool held);
// The virtual schedule, for a skip: from now on show time is the due time of the frames and waits, each on
// time, and nothing waits. (The schedule itself on the real clock only, as the virtual one keeps it
// anyway; a held clock stays held.) A wait asks through(end_ms) whether the skip goes on past its end:
// false if the skip's target lies within the wait, where the skip has ended (showing the frame of that
// time) and the rest of the wait is waited.
void clock_schedule_on(bool (*through)(double end_ms));
// Back from the schedule to the real clock, which goes on from show time show_ms (or is held there).
void clock_schedule_off(double show_ms);
// While the real clock is held (and no skip begins), keeps the display alive and the polls going, a tick at
// a time: for a moment with no wait of the show's own to stand still in (the show's end, for a paused player).
void clock_wait_while_held(void);
// Show time back to 0 with nothing due, for a fresh start of the show; off the schedule, a hold kept.
void clock_restart(void);
