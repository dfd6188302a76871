// The display behind the VGA: the driver the host registers, and when video memory and the DAC reach it.
#pragma once
#include <cstdint>

// One display backend, one file of the host each. Every function returns quickly; none waits for the
// display's refresh.
struct vid_driver {
  // The graphics mode begins: bring the display up, black. False if it cannot (the show then runs unseen).
  bool (*open)(void);
  // Back to text mode: the display is gone and the terminal is as it was.
  void (*close)(void);
  // Show these 64000 indices through this 768-byte palette now.
  void (*present)(const uint8_t *pixels, const uint8_t *dac);
  // Keep the display alive while the show waits or sleeps: events, redraws. May end the show (window closed).
  void (*idle)(void);
};

// The driver used from the next switch to mode 0x13 on; null (the default) for none, the frames then
// existing in video memory and for the frame listeners only.
void vid_register(const vid_driver *driver);
// Brings the registered driver up; called by the mode switch.
void vid_open(void);
// Takes it down; safe to call when it is not up.
void vid_close(void);
// Shows the current video memory and DAC: the frame that waited for its time, if one did.
void vid_present(void);
// Shows these instead, a frame kept from before (see frame_skip): one waiting in video memory goes on waiting.
void vid_present_kept(const uint8_t *pixels, const uint8_t *dac);
// Gives the driver a moment during waits, and shows what video memory and the DAC hold if they changed
// since the last frame (a store shows without a call), unless a finished frame is waiting for its time.
void vid_idle(void);
// The frame in video memory is finished and waits for its due time: until vid_present it is not shown.
void vid_frame_finished(void);
// True from vid_frame_finished to the next present.
bool vid_frame_is_waiting(void);
// Nothing waits, for a fresh start of the show; the display stays as it is.
void vid_restart(void);
