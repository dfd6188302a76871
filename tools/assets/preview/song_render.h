// Renders a module through libopenmpt and measures what a listener would hear.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace preview {

struct Render {
  int rate = 44100;
  std::vector<float> stereo;  // interleaved left, right
  double seconds() const { return static_cast<double>(stereo.size()) / 2 / rate; }
};

// Plays the song once, from the first order until it would start again.
Render render_song(const std::vector<uint8_t> &module, int rate = 44100);

struct Levels {
  double peak_db = -1000;      // largest sample magnitude, dBFS
  double rms_db = -1000;       // over both channels and the whole time
  double longest_quiet_s = 0;  // longest run of 50 ms windows below the quiet threshold
};

// Levels of [from, to) seconds (to < 0: the end), with quiet meaning an RMS below `quiet_db`.
Levels measure(const Render &r, double from = 0, double to = -1, double quiet_db = -60);

// A 16-bit stereo WAV file, for tools such as sox.
void write_wav(const std::string &path, const Render &r);

}  // namespace preview
