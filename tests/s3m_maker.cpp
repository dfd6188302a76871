#include "s3m_maker.h"

#include <cmath>
#include <cstring>

namespace {

void put16(std::vector<uint8_t> &f, size_t at, unsigned v) {
  f[at] = uint8_t(v);
  f[at + 1] = uint8_t(v >> 8);
}

void put32(std::vector<uint8_t> &f, size_t at, uint32_t v) {
  put16(f, at, v & 0xFFFF);
  put16(f, at + 2, v >> 16);
}

void pad_to_paragraph(std::vector<uint8_t> &f) {
  while (f.size() % 16) f.push_back(0);
}

// Note byte: octave in the high nibble, semitone in the low one.
uint8_t note(int octave, int semitone) { return uint8_t(octave << 4 | semitone); }

struct event {
  int row, channel;
  uint8_t note, instrument, volume;
};

// Packed rows: per event a flag byte (channel | 0x20 note+instrument | 0x40 volume), a 0 ends each row.
std::vector<uint8_t> packed_pattern(const std::vector<event> &events) {
  std::vector<uint8_t> p = {0, 0};
  for (int row = 0; row < 64; row++) {
    for (const event &e : events) {
      if (e.row != row) continue;
      p.push_back(uint8_t(e.channel | 0x20 | 0x40));
      p.push_back(e.note);
      p.push_back(e.instrument);
      p.push_back(e.volume);
    }
    p.push_back(0);
  }
  put16(p, 0, unsigned(p.size()));  // the length counts its own two bytes
  return p;
}

std::vector<uint8_t> pattern(int variant) {
  static const int lead[2][16] = {{0, 4, 7, 12, 7, 4, 2, 5, 9, 5, 2, 7, 11, 7, 4, 0},
                                  {5, 9, 0, 9, 4, 7, 11, 7, 2, 5, 9, 12, 11, 7, 2, 7}};
  static const int bass[2][8] = {{0, 0, 5, 5, 7, 7, 0, 7}, {5, 5, 9, 9, 7, 7, 0, 0}};
  std::vector<event> ev;
  for (int i = 0; i < 16; i++) {
    int s = lead[variant][i];
    ev.push_back({i * 4, 0, note(5 + s / 12, s % 12), 1, uint8_t(48 + (i % 4) * 4)});
    ev.push_back({i * 4, 2, note(5, 0), 2, uint8_t(i % 2 ? 40 : 64)});
  }
  for (int i = 0; i < 8; i++) ev.push_back({i * 8, 1, note(3, bass[variant][i]), 1, 56});
  return packed_pattern(ev);
}

// Sample 1: two periods of a bright wave that loops; sample 2: a decaying noise burst (a drum).
std::vector<int8_t> wave_sample(void) {
  std::vector<int8_t> s(64);
  for (int i = 0; i < 64; i++) {
    double t = 2.0 * M_PI * (i % 32) / 32.0;
    s[i] = int8_t(std::lround(70.0 * std::sin(t) + 30.0 * std::sin(3.0 * t) + 15.0 * std::sin(5.0 * t)));
  }
  return s;
}

std::vector<int8_t> drum_sample(void) {
  std::vector<int8_t> s(3000);
  uint32_t seed = 12345;
  for (size_t i = 0; i < s.size(); i++) {
    seed = seed * 1103515245u + 12345u;
    double noise = double(int((seed >> 16) & 0xFF) - 128);
    double tone = 127.0 * std::sin(2.0 * M_PI * double(i) * 60.0 / 8363.0);
    double env = std::exp(-double(i) / 600.0);
    s[i] = int8_t(std::lround(env * (0.5 * noise + 0.5 * tone)));
  }
  return s;
}

void instrument_header(std::vector<uint8_t> &f, size_t at, const char *name, size_t data_at, size_t length, bool loop) {
  f[at] = 1;  // a sample
  std::memcpy(&f[at + 1], name, std::strlen(name) < 12 ? std::strlen(name) : 12);
  size_t para = data_at / 16;
  f[at + 13] = uint8_t(para >> 16);
  put16(f, at + 14, unsigned(para & 0xFFFF));
  put32(f, at + 16, uint32_t(length));
  put32(f, at + 20, 0);
  put32(f, at + 24, loop ? uint32_t(length) : 0);
  f[at + 28] = 64;
  f[at + 31] = loop ? 1 : 0;
  put32(f, at + 32, 8363);
  std::memcpy(&f[at + 48], name, std::strlen(name));
  std::memcpy(&f[at + 76], "SCRS", 4);
}

}  // namespace

made_module make_test_module(void) {
  const uint8_t orders[2] = {0, 1};
  std::vector<uint8_t> f(96, 0);
  std::memcpy(&f[0], "mode13 test module", 18);
  f[28] = 0x1A;
  f[29] = 16;  // a Scream Tracker 3 module
  put16(f, 32, 2);
  put16(f, 34, 2);
  put16(f, 36, 2);
  put16(f, 40, 0x1320);  // Scream Tracker 3.20
  put16(f, 42, 2);       // samples are unsigned
  std::memcpy(&f[44], "SCRM", 4);
  f[48] = 64;    // global volume
  f[49] = 6;     // speed
  f[50] = 125;   // tempo
  f[51] = 0xB0;  // stereo, master volume 48
  f[52] = 16;    // GUS click removal over 16 channels, as Scream Tracker writes it
  f[53] = 252;   // a panning table follows the parapointers
  for (int c = 0; c < 32; c++) f[64 + c] = 255;
  f[64] = 0;  // left
  f[65] = 8;  // right
  f[66] = 1;  // left
  f.insert(f.end(), orders, orders + 2);
  size_t instrument_pointers = f.size();
  f.resize(f.size() + 4 + 4);
  const uint8_t pans[3] = {0x23, 0x2C, 0x26};  // bit 5: this channel's pan (low nibble) is set
  f.insert(f.end(), pans, pans + 3);
  f.resize(f.size() + 29);
  pad_to_paragraph(f);

  made_module m;
  m.instruments_at = f.size();
  size_t headers[2];
  for (int i = 0; i < 2; i++) {
    headers[i] = f.size();
    put16(f, instrument_pointers + 2 * i, unsigned(f.size() / 16));
    f.resize(f.size() + 80);
    pad_to_paragraph(f);
  }
  m.patterns_at = f.size();
  for (int p = 0; p < 2; p++) {
    put16(f, instrument_pointers + 4 + 2 * p, unsigned(f.size() / 16));
    std::vector<uint8_t> packed = pattern(p);
    f.insert(f.end(), packed.begin(), packed.end());
    pad_to_paragraph(f);
  }
  m.samples_at = f.size();
  const std::vector<int8_t> samples[2] = {wave_sample(), drum_sample()};
  const char *names[2] = {"wave", "drum"};
  for (int i = 0; i < 2; i++) {
    if (i) pad_to_paragraph(f);
    instrument_header(f, headers[i], names[i], f.size(), samples[i].size(), i == 0);
    for (int8_t v : samples[i]) f.push_back(uint8_t(v + 128));
  }
  m.bytes = std::move(f);
  return m;
}
