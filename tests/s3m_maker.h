// A small, valid Scream Tracker 3 module of our own: two synthesized 8-bit samples, two patterns.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct made_module {
  std::vector<uint8_t> bytes;
  size_t instruments_at;  // first instrument header
  size_t patterns_at;     // first packed pattern
  size_t samples_at;      // first sample's data; the last sample's data ends the file
};

// The module: 3 channels (lead, bass, drum), speed 6, tempo 125, a 15 s song that loops.
made_module make_test_module(void);
