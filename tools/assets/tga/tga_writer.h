// Writes 320x200 colour-mapped pictures as uncompressed Truevision TGA files, bottom row first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tga {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// A palette colour in the VGA DAC's 6-bit intensities (0..63 each).
struct Dac {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Dac &) const = default;
};

// The 8-bit byte that stores a 6-bit intensity: it reads back as v when the low two bits are dropped,
// and spans 0..255 for viewers that take the byte as it is.
constexpr uint8_t widen(uint8_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

struct Picture {
  std::array<Dac, 256> palette{};
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kWidth * kHeight, 0);  // row 0 is the top

  uint8_t &at(int x, int y) { return pixels[static_cast<size_t>(y) * kWidth + x]; }
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * kWidth + x]; }
};

// The whole file: 18-byte header, 768-byte colour map (blue, green, red), 64000 pixel bytes.
std::vector<uint8_t> write(const Picture &picture);

}  // namespace tga
