// Recording the show offline: video frames and the soundtrack in lockstep with the virtual show clock.
#pragma once

// What a recording needs to know besides the file names.
struct record_settings {
  const char *video_path;  // .mkv (lossless, native size) or .mp4 (sharp upscale); null for none
  const char *wav_path;    // the soundtrack alone as a WAV file; null for none
  double fps;              // video frames a second, each the frame on the screen at its time
  int width, height;       // .mp4 frame size
  double expected_ms;      // the show's length, for the progress bar
  double start_ms;         // the show time it begins at (--start): the frame of the fps grid that holds it
  double show_fps;         // the show's own pace, for the chapters' times
};

// Checks the names and starts the encoder; false, with one line on stderr, if it cannot start. From then on
// the recording follows the show clock, until the way out ends it (record_close).
bool record_open(const record_settings *settings);
// Emits the video frames and the audio of show time up to show_ms, each frame showing the current screen.
void record_advance(double show_ms);
// Where the soundtrack comes from: fills frames stereo float frames and returns how many it filled.
// Null (before the music starts or after it stops) records silence.
void record_set_audio(int (*render)(float *stereo, int frames));
// Ends the recording: kept under its name if the show ended normally (status 0 or 1), else removed.
// Returns the exit status to use: 0 once the files are complete, 3 if a recording that should be kept
// failed, else the one given (also when no recording was opened).
int record_close(int exit_status);
