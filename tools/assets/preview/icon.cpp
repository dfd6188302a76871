#include "preview/icon.h"

#include <algorithm>
#include <stdexcept>

namespace preview {

namespace {

constexpr int kCells = 32;               // the square is as many cells high as the logo is wide
constexpr int kTop = (kCells - 16) / 2;  // the logo's first row in the square

// The length that the pixel [p, p + 1) and the cell [c, c + 1) share, both measured in units of
// 1 / size of a cell and of 1 / kCells of a pixel: the pixel spans [kCells p, kCells p + kCells), the
// cell [size c, size c + size).
int overlap(int p, int c, int size) {
  const int lo = std::max(kCells * p, size * c), hi = std::min(kCells * (p + 1), size * (c + 1));
  return hi > lo ? hi - lo : 0;
}

}  // namespace

Image icon_image(const std::vector<std::string> &rows, int size) {
  if (rows.size() != 16) throw std::invalid_argument("the logo has 16 rows");
  for (const std::string &r : rows)
    if (r.size() != kCells) throw std::invalid_argument("a logo row has 32 cells");
  if (size < 1) throw std::invalid_argument("an icon has a size");
  Image img(size, size);
  const int area = kCells * kCells;  // a whole pixel, in those units squared
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      int covered = 0;
      for (int j = 0; j < 16; ++j) {
        const int dy = overlap(y, kTop + j, size);
        if (dy == 0) continue;
        for (int i = 0; i < kCells; ++i)
          if (rows[j][i] == '#') covered += dy * overlap(x, i, size);
      }
      img.set(x, y, static_cast<uint8_t>((255 * covered + area / 2) / area), 0, 0);
    }
  return img;
}

}  // namespace preview
