// The command line: what the viewer chose for the show's surroundings. Set once, before the show starts.
#pragma once

// Where the show is seen (--display): auto chooses at the start, among the others, as displays.h says.
enum display_kind { DISPLAY_AUTO, DISPLAY_WINDOW, DISPLAY_TERMINAL, DISPLAY_NONE };

// How the window scales the 320x200 picture: sharp (whole multiples, then linear), nearest, or linear.
enum scaling_mode { SCALING_SHARP, SCALING_NEAREST, SCALING_SMOOTH };

struct host_options {
  const char *data_dir = nullptr;     // folder of the five data files; null for the current directory
  bool headless = false;              // virtual clock, no display, silent sound device
  display_kind display = DISPLAY_AUTO;  // --display
  double fps = 70.0;                  // pace of scene frames
  bool unpaced = false;               // scene frames as fast as computed
  const char *trace_path = nullptr;   // one line per shown frame; "-" for standard output; null for none
  const char *frames_dir = nullptr;   // one PNG per traced frame; null for none
  const char *record_path = nullptr;  // a video of the show, made offline; null for none
  const char *wav_path = nullptr;     // the soundtrack as the show plays it, made offline; "-" for standard output
  double record_fps = 0;              // video frames a second of a recording; 0: as --fps
  int record_width = 1280;            // frame size of an .mp4 recording
  int record_height = 960;
  bool fullscreen = false;               // the window starts full screen
  bool square_pixels = false;            // 1:1 pixels (320:200) instead of the monitor's 4:3
  scaling_mode scaling = SCALING_SHARP;  // how the window scales the picture
  bool benchmark = false;                // time the show's computing alone and print the figures
  int repeat = 5;                        // --benchmark: runs of everything, for the median and the best
  bool json = false;                     // --benchmark: the figures as one JSON object
  int threads = 0;                       // threads a frame is computed on; 0 until the command line is read
  bool loop = false;                     // the show again and again, until the viewer quits
  int volume = 100;                      // the sound card's volume at the start, 0..100 %
  bool mute = false;                     // the sound off at the start
  bool vsync = true;                     // the window presents on the display's refresh where it can
  const char *screenshot_dir = nullptr;  // where screenshots go; null for the current folder
  double start_ms = 0;                   // --start: the show time the show begins at

  bool recording(void) const { return record_path || wav_path; }
  bool trace_on_stdout(void) const;
  bool wav_on_stdout(void) const;
};

extern host_options host_opt;

// Reads the command line into host_opt; --help and --version end the program here (status 0), and so does
// a bad command line, with one line on standard error (status 2).
void parse_command_line(int argc, char **argv);
