// The recorder's encoder in a browser: there is no ffmpeg to start, and the page never asks for a recording.
#include <cstdio>

#include "record/encoder.h"

bool encoder_start(std::vector<std::string>, size_t, const std::string &) {
  std::fputs("mode13: --record needs the ffmpeg program, which a web page cannot start\n", stderr);
  return false;
}
bool encoder_send_video(const void *, size_t) { return false; }
void encoder_send_audio(const void *, size_t) {}
bool encoder_finish(bool) { return true; }
std::string encoder_complaint(void) { return ""; }
