#include "tga/tga_writer.h"

namespace tga {

std::vector<uint8_t> write(const Picture &picture) {
  std::vector<uint8_t> out;
  out.reserve(18 + 768 + kWidth * kHeight);
  auto u16 = [&](int v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  };
  out.push_back(0);   // no image ID
  out.push_back(1);   // colour map present
  out.push_back(1);   // uncompressed, colour-mapped
  u16(0);             // first colour map entry
  u16(256);           // colour map length
  out.push_back(24);  // bits per colour map entry
  u16(0);             // x origin
  u16(0);             // y origin
  u16(kWidth);
  u16(kHeight);
  out.push_back(8);  // bits per pixel
  out.push_back(0);  // bottom row first, left to right, no attribute bits
  for (const Dac &c : picture.palette) {
    out.push_back(widen(c.b));
    out.push_back(widen(c.g));
    out.push_back(widen(c.r));
  }
  for (int y = kHeight - 1; y >= 0; --y)
    for (int x = 0; x < kWidth; ++x) out.push_back(picture.at(x, y));
  return out;
}

}  // namespace tga
