// Writes Scream Tracker 3 modules (.s3m) in the form that ST3 3.20 itself saves them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace s3m {

constexpr int kRowsPerPattern = 64;
constexpr int kMaxChannels = 32;

constexpr uint8_t kNoteNone = 255;    // empty note column
constexpr uint8_t kNoteCut = 254;     // "^^": stops the channel's sample
constexpr uint8_t kVolumeNone = 255;  // empty volume column
constexpr uint8_t kOrderEnd = 255;    // end of song in the order list
constexpr uint8_t kOrderSkip = 254;   // "+++" marker, skipped by players

// Packed note byte: octave in the high nibble, semitone (0 = C .. 11 = B) in the low one.
constexpr uint8_t note(int octave, int semitone) { return static_cast<uint8_t>(octave << 4 | semitone); }

// Effect command byte from its letter, 'A' = 1 .. 'Z' = 26; 0 means no effect.
constexpr uint8_t command(char letter) { return static_cast<uint8_t>(letter - 'A' + 1); }

struct Cell {
  uint8_t note = kNoteNone;
  uint8_t instrument = 0;        // 1-based; 0 = none
  uint8_t volume = kVolumeNone;  // 0..64
  uint8_t command = 0;
  uint8_t info = 0;

  bool empty() const { return note == kNoteNone && instrument == 0 && volume == kVolumeNone && command == 0; }
  bool operator==(const Cell &) const = default;
};

struct Pattern {
  std::array<std::array<Cell, kMaxChannels>, kRowsPerPattern> rows{};
};

// One PCM instrument. The data is signed; the writer stores it unsigned, as ST3 does.
struct Sample {
  std::string name;      // up to 27 characters
  std::string filename;  // DOS 8.3 name, up to 12 characters
  bool sixteen_bit = false;
  std::vector<int16_t> data;  // 16-bit samples, or 8-bit values in -128..127 when !sixteen_bit
  bool loop = false;
  uint32_t loop_begin = 0;  // in samples
  uint32_t loop_end = 0;    // one past the last looped sample
  uint32_t c2spd = 8363;    // playback rate of note C-4
  uint8_t volume = 64;      // default volume 0..64
};

// A channel as ST3 knows it: setting 0..7 are the left PCM channels L1..L8, 8..15 the right R1..R8.
struct Channel {
  uint8_t setting = 0;
  uint8_t pan = 8;  // 0 (left) .. 15 (right), written into the default panning table
};

struct Module {
  std::string title;  // up to 27 characters
  uint8_t global_volume = 64;
  uint8_t initial_speed = 6;
  uint8_t initial_tempo = 125;
  uint8_t master_volume = 48;  // 16..127; the stereo bit is added from `stereo`
  bool stereo = true;
  uint8_t ultra_click = 16;       // GUS click removal voices; ST3 writes 16
  std::vector<Channel> channels;  // at most 32
  std::vector<uint8_t> orders;    // pattern numbers, kOrderSkip or kOrderEnd
  std::vector<Sample> samples;
  std::vector<Pattern> patterns;
};

// Serialises the module; throws std::invalid_argument when it cannot be stored as an S3M file.
std::vector<uint8_t> write(const Module &module);

// Packs one pattern as ST3 stores it: a 16-bit length (including itself), then 64 rows of events.
std::vector<uint8_t> pack_pattern(const Pattern &pattern, int channel_count);

}  // namespace s3m
