// The encoder's command line: ffmpeg reading raw frames on its standard input, the soundtrack on fd 3 and
// the chapters' metadata file on fd 4.
#pragma once
#include <string>
#include <vector>

#include "record.h"

// The argument vector, program name first, that encodes to output as .mp4 (scaled to the settings' size)
// or else as .mkv; it depends on the settings' fps, width and height alone.
std::vector<std::string> ffmpeg_arguments(const record_settings *settings, bool mp4, const std::string &output);
