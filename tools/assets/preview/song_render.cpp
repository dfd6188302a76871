/*
 * Plays a module into one float buffer in memory, which can then be measured or saved as a WAV
 * file. Samples stay interleaved throughout, so frame i is at 2 * i and 2 * i + 1, and times in
 * seconds become frame numbers through the render's own rate. Measuring makes a single pass that
 * gathers the peak, the overall power and the power of short windows together.
 */
#include "preview/song_render.h"

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace preview {

Render render_song(const std::vector<uint8_t> &module, int rate) {
  openmpt::module mod(module);
  // Zero repeats makes the reads below come to 0 frames at the song's end, which is the loop's
  // only exit.
  mod.set_repeat_count(0);
  Render r;
  r.rate = rate;
  std::vector<float> block(2 * 4096);
  for (;;) {
    const size_t frames = mod.read_interleaved_stereo(rate, 4096, block.data());
    if (frames == 0) break;
    // The last block may be short, so only the frames just read are copied.
    r.stereo.insert(r.stereo.end(), block.begin(), block.begin() + 2 * frames);
  }
  return r;
}

// Silence has no finite logarithm; -1000 stands in for it and still compares as below any sensible
// threshold.
static double db(double v) { return v > 0 ? 20 * std::log10(v) : -1000; }

Levels measure(const Render &r, double from, double to, double quiet_db) {
  const size_t frames = r.stereo.size() / 2;
  // Both ends are held to the song's length, so a range past the end is empty and keeps the
  // default levels. `from` must not be negative.
  const size_t begin = std::min(frames, static_cast<size_t>(from * r.rate));
  const size_t end = to < 0 ? frames : std::min(frames, static_cast<size_t>(to * r.rate));
  Levels l;
  double peak = 0, sum = 0;
  const size_t window = static_cast<size_t>(0.05 * r.rate);
  double window_sum = 0, quiet_run = 0;
  size_t in_window = 0;
  for (size_t i = begin; i < end; ++i) {
    const double a = r.stereo[2 * i], b = r.stereo[2 * i + 1];
    peak = std::max({peak, std::abs(a), std::abs(b)});
    sum += a * a + b * b;
    window_sum += a * a + b * b;
    // The last window may be short, so its power is divided by the frames it really holds.
    if (++in_window == window || i + 1 == end) {
      const bool quiet = db(std::sqrt(window_sum / (2.0 * static_cast<double>(in_window)))) < quiet_db;
      // One loud window restarts the run. Three quiet windows of 2205 frames at 44100 Hz count as
      // 0.15 s.
      quiet_run = quiet ? quiet_run + static_cast<double>(in_window) / r.rate : 0;
      l.longest_quiet_s = std::max(l.longest_quiet_s, quiet_run);
      window_sum = 0;
      in_window = 0;
    }
  }
  l.peak_db = db(peak);
  if (end > begin) l.rms_db = db(std::sqrt(sum / (2.0 * static_cast<double>(end - begin))));
  return l;
}

void write_wav(const std::string &path, const Render &r) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i) & 0xFF));
  };
  auto u16 = [&](uint16_t v) {
    out.put(static_cast<char>(v & 0xFF));
    out.put(static_cast<char>(v >> 8));
  };
  const uint32_t bytes = static_cast<uint32_t>(r.stereo.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36.
  u32(36 + bytes);
  out.write("WAVE", 4);
  out.write("fmt ", 4);
  u32(16);
  u16(1);
  u16(2);
  u32(r.rate);
  // Bytes per second: two channels of two bytes, so 176400 at 44100 Hz.
  u32(r.rate * 4);
  u16(4);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  // Clamping comes before scaling, so an overdriven sample stops at 32767 or -32767 and does not
  // wrap round.
  for (float v : r.stereo)
    u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))));
  // Closing flushes the stream, so the test below catches a failed open, write or flush alike.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace preview
