// The run-time around the show: its settings, the data folder, and the way out.
#pragma once
#include <cstdio>

// How the window scales the 320x200 picture: sharp (whole multiples, then linear), nearest, or linear.
enum sys_scaling { SCALING_SHARP, SCALING_NEAREST, SCALING_SMOOTH };

// What the command line chose; read by every backend, set once before the show starts.
struct sys_options {
  const char *data_dir;    // folder of the five data files; null for the current directory
  bool headless;           // virtual clock, no display, silent sound device
  double fps;              // pace of scene frames
  bool unpaced;            // scene frames as fast as computed
  const char *trace_path;  // one line per shown frame; "-" for standard output; null for none
  const char *frames_dir;  // one PNG per traced frame; null for none
  const char *record_path;  // a video of the show, made offline; null for none
  const char *wav_path;     // the soundtrack as the show plays it, made offline; null for none
  int record_width, record_height;  // frame size of an .mp4 recording
  double show_ms;  // the show's length at this fps, for progress
  bool fullscreen = false;              // the window starts full screen
  bool square_pixels = false;           // 1:1 pixels (320:200) instead of the monitor's 4:3
  sys_scaling scaling = SCALING_SHARP;  // how the window scales the picture
};

extern sys_options sys_opt;

// Opens a data file of the show by its bare name, in the data folder; null and errno set on failure.
FILE *sys_open_data(const char *name, const char *mode);
// Writes the path of a data file into buf (size bytes); returns buf.
const char *sys_data_path(const char *name, char *buf, int size);
// Sets up clock, keyboard and outputs; false (with one line on stderr) if an output cannot be opened.
bool sys_init(void);
// The run-time exit: takes down whatever the platform opened, flushes and ends the process with status.
[[noreturn]] void sys_exit(int status);
// Ends the show now if SIGINT or SIGTERM came in (status 130 or 143); called at every frame and wait.
void sys_poll(void);
// Registers a shut-down step run by sys_exit (and by the signal handlers), latest first.
void sys_at_exit(void (*fn)(void));
