// The display behind the VGA: which backend shows video memory and the DAC, and when.
#pragma once
#include <cstdint>

// One display backend. Every function returns quickly; none waits for the display's refresh.
struct vid_driver {
  const char *name;
  // The graphics mode begins: bring the display up, black. False if it cannot (the show then runs unseen).
  bool (*open)(void);
  // Back to text mode: the display is gone and the terminal is as it was.
  void (*close)(void);
  // Show these 64000 indices through this 768-byte palette now.
  void (*present)(const uint8_t *pixels, const uint8_t *dac);
  // Keep the display alive while the show waits or sleeps: events, redraws. May end the process (window closed).
  void (*idle)(void);
};

// No display at all: for headless runs and machines without a screen.
extern const vid_driver vid_null_driver;
// A window of the desktop's window system (SDL2).
extern const vid_driver vid_sdl_driver;

// The backend for a --display name (auto, window, terminal, none); null for a name it does not know. auto
// takes the window where a window system is, else the terminal on standard output, else none, which it
// says in one line at the mode switch; headless runs get none from auto.
const vid_driver *vid_choose(const char *name);
// Chooses the backend used from the next vga_set_mode(0x13) on.
void vid_select(const vid_driver *driver);
// Brings the chosen backend up; called by the mode switch.
void vid_open(void);
// Takes it down; safe to call when it is not up.
void vid_close(void);
// Shows the current video memory and DAC.
void vid_present(void);
// Gives the backend a moment during waits, and shows what video memory and the DAC hold if they changed
// since the last frame (a store shows without a call), unless a finished frame is waiting for its time.
void vid_idle(void);
// The frame in video memory is finished and waits for its due time: until vid_present it is not shown.
void vid_frame_finished(void);
