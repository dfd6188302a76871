// Writes 8-bit RGB images, with or without an alpha channel, as PNG files through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace preview {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;    // width * height * 3 bytes, top row first
  std::vector<uint8_t> alpha;  // empty for an opaque image, else width * height bytes (0 transparent)

  Image() = default;
  Image(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3, 0) {}
  void set(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t *p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
  }
};

// Throws std::runtime_error naming the path when the file cannot be written.
void write_png(const std::string &path, const Image &image);

}  // namespace preview
