// Sound synthesis for the soundtrack's instruments: band-limited additive oscillators and
// filtered noise, all deterministic (the only randomness is a fixed-seed generator).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "s3m/s3m_writer.h"

namespace synth {

// xorshift32: the same sequence on every machine and every run.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
  double next();  // uniform in [-1, 1)
 private:
  uint32_t state_;
};

// A synthesised sound at its own sample rate, with an optional loop [loop_begin, loop_end).
struct Wave {
  double rate = 44100;
  std::vector<double> samples;
  bool loop = false;
  size_t loop_begin = 0, loop_end = 0;
};

// Harmonic amplitude of partial k (1-based) at time t seconds.
using Spectrum = std::function<double(int k, double t)>;

// Sum of harmonics of f0 = rate / period, with the spectrum evaluated per sample up to `settle`
// seconds and frozen after it, so that from `settle` on the sound repeats every `period` samples.
// Partials at or above `max_freq` are left out, which keeps the sound free of aliasing.
Wave additive(double rate, int period, double seconds, double settle, double max_freq, const Spectrum &spectrum);

// Attack and release shaping of a whole wave, t in seconds.
void apply_envelope(Wave &w, const std::function<double(double t)> &gain);

// Loops the last `length` samples of the wave.
void loop_tail(Wave &w, size_t length);

// One-pole low-pass and high-pass filters, cutoff in Hz.
void lowpass(std::vector<double> &x, double rate, double cutoff);
void highpass(std::vector<double> &x, double rate, double cutoff);

// Scales the wave so that its largest magnitude is `peak`.
void normalize(Wave &w, double peak);

// The instrument as an S3M sample. `design_note` is the note (semitones from C-0) at which the wave
// sounds as synthesised: C2Spd is derived from it so that every instrument plays in concert pitch.
s3m::Sample to_sample(const Wave &w, const char *name, const char *filename, int design_note, bool sixteen_bit,
                      uint8_t volume);

}  // namespace synth
