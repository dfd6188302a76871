// The encoder's command line: ffmpeg reading raw frames on its standard input, the soundtrack on fd 3 and
// the chapters' metadata file on fd 4.
#pragma once
#include <string>
#include <vector>

// What the encoding depends on: the frame rate, and for an .mp4 its frame size.
struct ffmpeg_form {
  bool mp4;           // .mp4 scaled to width x height, else .mkv at the native size
  double fps;         // frames a second
  int width, height;  // .mp4 frame size
};

// The argument vector, program name first, that encodes the raw frames and sound to output in this form.
std::vector<std::string> ffmpeg_arguments(const ffmpeg_form &form, const std::string &output);
