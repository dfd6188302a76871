/*
 * Builds waves as doubles and converts them to integer S3M samples at the end. A wave comes from
 * additive() or from noise, is shaped in place by envelope and filters, and may get a loop over
 * its tail. Normalizing belongs just before to_sample(), which clips whatever exceeds 1.
 */
#include "music/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace synth {

// The state must not be zero, since the shifts would keep it there; the constructor sees to that.
double Noise::next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<double>(state_) / 2147483648.0 - 1.0;
}

Wave additive(double rate, int period, double seconds, double settle, double max_freq, const Spectrum &spectrum) {
  Wave w;
  w.rate = rate;
  const size_t n = static_cast<size_t>(seconds * rate);
  const double f0 = rate / period;
  // Counts the partials strictly below the limit: with f0 at 441 Hz and a limit of 4410 Hz,
  // ceil(10) - 1 leaves 9. The fundamental stays in any case.
  const int partials = std::max(1, static_cast<int>(std::ceil(std::min(max_freq, rate / 2) / f0)) - 1);
  // The phase of partial k at sample i is 2*pi*k*(i mod period)/period: exact periodicity, no drift.
  std::vector<double> sine(period);
  for (int i = 0; i < period; ++i) sine[i] = std::sin(2 * std::numbers::pi * i / period);
  std::vector<double> amp(partials + 1);
  w.samples.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = std::min(static_cast<double>(i) / rate, settle);
    // After settle the last amplitudes are reused, which makes the periods identical.
    if (i == 0 || static_cast<double>(i) / rate <= settle)
      for (int k = 1; k <= partials; ++k) amp[k] = spectrum(k, t);
    double s = 0;
    for (int k = 1; k <= partials; ++k) s += amp[k] * sine[(k * (i % period)) % period];
    w.samples[i] = s;
  }
  return w;
}

void apply_envelope(Wave &w, const std::function<double(double t)> &gain) {
  for (size_t i = 0; i < w.samples.size(); ++i) w.samples[i] *= gain(static_cast<double>(i) / w.rate);
}

// For a seamless loop of an additive() wave, the length should be a multiple of its period and the
// loop should begin after settle.
void loop_tail(Wave &w, size_t length) {
  if (length == 0 || length > w.samples.size()) throw std::invalid_argument("synth: loop longer than the wave");
  w.loop = true;
  w.loop_end = w.samples.size();
  w.loop_begin = w.loop_end - length;
}

void lowpass(std::vector<double> &x, double rate, double cutoff) {
  const double a = 1 - std::exp(-2 * std::numbers::pi * cutoff / rate);
  double y = 0;
  for (double &v : x) v = y += a * (v - y);
}

// Subtracts the low-passed copy from the input, so the copy must be made before filtering.
void highpass(std::vector<double> &x, double rate, double cutoff) {
  std::vector<double> low = x;
  lowpass(low, rate, cutoff);
  for (size_t i = 0; i < x.size(); ++i) x[i] -= low[i];
}

void normalize(Wave &w, double peak) {
  double top = 0;
  for (double v : w.samples) top = std::max(top, std::abs(v));
  // A silent wave is left alone, avoiding a division by zero.
  if (top > 0)
    for (double &v : w.samples) v *= peak / top;
}

s3m::Sample to_sample(const Wave &w, const char *name, const char *filename, int design_note, bool sixteen_bit,
                      uint8_t volume) {
  s3m::Sample s;
  s.name = name;
  s.filename = filename;
  s.sixteen_bit = sixteen_bit;
  s.volume = volume;
  const double full = sixteen_bit ? 32767 : 127;
  s.data.reserve(w.samples.size());
  for (double v : w.samples) s.data.push_back(static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * full)));
  s.loop = w.loop;
  s.loop_begin = static_cast<uint32_t>(w.loop_begin);
  // A 44100 Hz wave designed for note 60 gets 22050, an octave lower at C-4.
  s.loop_end = static_cast<uint32_t>(w.loop_end);
  // C-4 is note 48; the sample plays at C2Spd * 2^((note - 48) / 12).
  s.c2spd = static_cast<uint32_t>(std::lround(w.rate * std::pow(2.0, (48 - design_note) / 12.0)));
  if (s.c2spd > 65535) throw std::invalid_argument("synth: sample rate too high for its design note");
  return s;
}

}  // namespace synth
