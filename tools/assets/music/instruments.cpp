#include "music/instruments.h"

#include <cmath>
#include <numbers>

#include "music/synth.h"

namespace piisi {
namespace {

using synth::Wave;
constexpr double kPi = std::numbers::pi;

// Note numbers (semitones from C-0) at which each tonal wave is synthesised.
constexpr int kA1 = 21, kC4 = 48, kA4 = 57;

double decay(double t, double tau) { return std::exp(-t / tau); }
double smoothstep(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3 - 2 * x);
}

// A sine whose pitch falls from 150 Hz to 45 Hz, with a short click on top.
Wave kick() {
  Wave w;
  w.rate = 22050;
  synth::Noise noise(0x4b1c);
  double phase = 0;
  for (int i = 0; i < 0.42 * w.rate; ++i) {
    const double t = i / w.rate;
    phase += 2 * kPi * (45 + 105 * decay(t, 0.028)) / w.rate;
    const double body = std::sin(phase) * decay(t, 0.16) * std::min(1.0, t * 2000);
    const double click = noise.next() * decay(t, 0.002) * 0.35;
    w.samples.push_back(std::tanh(1.6 * (body + click)));
  }
  apply_envelope(w, [](double t) { return 1 - smoothstep((t - 0.34) / 0.08); });
  synth::normalize(w, 0.97);
  return w;
}

// A tuned body under a burst of band-passed noise.
Wave snare() {
  Wave w;
  w.rate = 22050;
  synth::Noise noise(0x5a4e);
  std::vector<double> hiss;
  for (int i = 0; i < 0.3 * w.rate; ++i) hiss.push_back(noise.next());
  synth::highpass(hiss, w.rate, 1200);
  synth::lowpass(hiss, w.rate, 7000);
  for (size_t i = 0; i < hiss.size(); ++i) {
    const double t = static_cast<double>(i) / w.rate;
    const double body = (std::sin(2 * kPi * 185 * t) + 0.5 * std::sin(2 * kPi * 330 * t)) * decay(t, 0.045);
    w.samples.push_back(body * 0.8 + hiss[i] * 2.2 * decay(t, 0.085));
  }
  apply_envelope(w, [](double t) { return std::min(1.0, t * 3000) * (1 - smoothstep((t - 0.24) / 0.06)); });
  synth::normalize(w, 0.97);
  return w;
}

// Six detuned square waves, as in the analogue drum machines, high-passed with some noise.
Wave hat(double seconds, double tau, uint32_t seed) {
  Wave w;
  w.rate = 32000;
  synth::Noise noise(seed);
  constexpr double kRatios[] = {2.0, 3.0, 4.16, 5.43, 6.79, 8.21};
  for (int i = 0; i < seconds * w.rate; ++i) {
    const double t = i / w.rate;
    double metal = 0;
    for (double r : kRatios) metal += std::sin(2 * kPi * 400 * r * t) > 0 ? 1 : -1;
    w.samples.push_back(metal / 6 * 0.6 + noise.next() * 0.8);
  }
  synth::highpass(w.samples, w.rate, 6500);
  synth::highpass(w.samples, w.rate, 5000);
  apply_envelope(w, [&](double t) {
    return std::min(1.0, t * 4000) * decay(t, tau) * (1 - smoothstep((t - seconds * 0.8) / (seconds * 0.2)));
  });
  synth::normalize(w, 0.97);
  return w;
}

// A long wash of noise, bright at first and darkening.
Wave crash() {
  Wave w;
  w.rate = 22050;
  synth::Noise noise(0xc7a5);
  std::vector<double> bright, dark;
  for (int i = 0; i < 1.6 * w.rate; ++i) bright.push_back(noise.next());
  synth::highpass(bright, w.rate, 3000);
  dark = bright;
  synth::lowpass(dark, w.rate, 4000);
  for (size_t i = 0; i < bright.size(); ++i) {
    const double t = static_cast<double>(i) / w.rate;
    const double mix = decay(t, 0.35);
    w.samples.push_back((bright[i] * mix + dark[i] * (1 - mix)) * decay(t, 0.5) * std::min(1.0, t * 1500));
  }
  apply_envelope(w, [](double t) { return 1 - smoothstep((t - 1.3) / 0.3); });
  synth::normalize(w, 0.97);
  return w;
}

// A resonant low-passed saw with a plucked filter, plus a sub octave sine; loops after 0.16 s.
Wave bass() {
  constexpr int kPeriod = 240;  // 55 Hz at 13200 Hz
  Wave w = synth::additive(13200, kPeriod, 0.16 + 4.0 * kPeriod / 13200, 0.16, 5000, [](int k, double t) {
    const double f = 55.0 * k;
    const double cutoff = 420 + 1900 * decay(t, 0.045);
    const double x = f / cutoff;
    const double resonance = 1 + 1.4 * std::exp(-(x - 1) * (x - 1) * 8);
    return (1.0 / k) / (1 + x * x * x * x) * resonance + (k == 1 ? 0.6 : 0);
  });
  apply_envelope(w, [](double t) { return std::min(1.0, t * 600) * (0.75 + 0.25 * decay(t, 0.06)); });
  synth::loop_tail(w, 4 * kPeriod);
  synth::normalize(w, 0.97);
  return w;
}

// Three detuned saws (99, 100 and 101 cycles per loop), softly filtered, with a slow swell.
Wave pad() {
  constexpr int kCycles = 100, kPeriod = 128, kLoop = kCycles * kPeriod;
  constexpr double kRate = 261.6256 * kPeriod;
  constexpr double kAttack = 0.3;
  const size_t attack_samples = static_cast<size_t>(kAttack * kRate);
  Wave w = synth::additive(kRate, kLoop, (attack_samples + kLoop) / kRate, 0, 7000, [](int k, double) {
    double a = 0;
    for (int voice : {kCycles - 1, kCycles, kCycles + 1}) {
      if (k % voice) continue;
      const int harmonic = k / voice;
      const double x = 261.6256 * harmonic / 1800;
      a += (1.0 / harmonic) / (1 + x * x);
    }
    return a;
  });
  apply_envelope(w, [&](double t) { return smoothstep(t / kAttack); });
  synth::loop_tail(w, kLoop);
  synth::normalize(w, 0.97);
  return w;
}

// A bright pulse-like lead with a short brassy attack; the tracker's vibrato gives it life.
Wave lead() {
  constexpr int kPeriod = 100;  // 440 Hz at 44000 Hz
  Wave w = synth::additive(44000, kPeriod, 0.09 + 4.0 * kPeriod / 44000, 0.09, 9000, [](int k, double t) {
    const double odd = (k % 2) ? 1.0 : 0.45;
    const double cutoff = 2600 + 3800 * decay(t, 0.03);
    const double x = 440.0 * k / cutoff;
    return odd / k / (1 + x * x * x);
  });
  apply_envelope(w, [](double t) { return std::min(1.0, t * 400) * (0.85 + 0.15 * decay(t, 0.05)); });
  synth::loop_tail(w, 4 * kPeriod);
  synth::normalize(w, 0.97);
  return w;
}

// A plucked string: upper partials die faster than the fundamental. No loop.
Wave pluck() {
  constexpr int kPeriod = 50;  // 440 Hz at 22000 Hz
  Wave w = synth::additive(22000, kPeriod, 0.6, 0.6, 10000, [](int k, double t) {
    return (1.0 / k) * decay(t, 0.35 / (1 + 0.55 * (k - 1))) * (k == 2 ? 1.3 : 1.0);
  });
  apply_envelope(w, [](double t) { return std::min(1.0, t * 3000) * (1 - smoothstep((t - 0.5) / 0.1)); });
  synth::normalize(w, 0.97);
  return w;
}

// A 25 % pulse wave, the home computer sound that the arpeggio effect was made for.
Wave chip() {
  constexpr int kPeriod = 100;
  Wave w = synth::additive(44000, kPeriod, 4.0 * kPeriod / 44000, 0, 12000,
                           [](int k, double) { return std::sin(kPi * k * 0.25) / k; });
  synth::loop_tail(w, w.samples.size());
  synth::normalize(w, 0.97);
  return w;
}

// A struck bell: inharmonic partials that ring out at different rates. No loop.
Wave bell() {
  Wave w;
  w.rate = 22000;
  struct Partial {
    double ratio, level, tau;
  };
  constexpr Partial kPartials[] = {{1.0, 1.0, 0.9},   {2.0, 0.5, 0.6},   {2.76, 0.45, 0.45},
                                   {4.07, 0.3, 0.25}, {5.43, 0.2, 0.15}, {0.5, 0.25, 1.0}};
  for (int i = 0; i < 1.4 * w.rate; ++i) {
    const double t = i / w.rate;
    double s = 0;
    for (const Partial &p : kPartials) s += p.level * std::sin(2 * kPi * 440 * p.ratio * t) * decay(t, p.tau);
    w.samples.push_back(s * std::min(1.0, t * 2000));
  }
  apply_envelope(w, [](double t) { return 1 - smoothstep((t - 1.2) / 0.2); });
  synth::normalize(w, 0.97);
  return w;
}

}  // namespace

std::vector<s3m::Sample> instruments() {
  using synth::to_sample;
  return {
      to_sample(kick(), "kick", "KICK.RAW", kC4, true, 64),
      to_sample(snare(), "snare", "SNARE.RAW", kC4, true, 64),
      to_sample(hat(0.07, 0.018, 0x4a7), "closed hat", "HAT.RAW", kC4, true, 36),
      to_sample(hat(0.4, 0.12, 0x0be7), "open hat", "OPENHAT.RAW", kC4, true, 32),
      to_sample(crash(), "crash", "CRASH.RAW", kC4, false, 40),
      to_sample(bass(), "bass", "BASS.RAW", kA1, true, 54),
      to_sample(pad(), "strings", "PAD.RAW", kC4, true, 64),
      to_sample(lead(), "lead", "LEAD.RAW", kA4, true, 60),
      to_sample(pluck(), "pluck", "PLUCK.RAW", kA4, true, 28),
      to_sample(chip(), "chip", "CHIP.RAW", kA4, true, 34),
      to_sample(bell(), "bell", "BELL.RAW", kA4, true, 44),
  };
}

}  // namespace piisi
