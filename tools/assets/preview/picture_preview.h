// Turns the show's data into images a person can look at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "preview/png_writer.h"

namespace preview {

// A picture file as the show puts it on the screen: colour map read from offset 18 with each byte's
// two low bits dropped, widened back to 8 bits for the PNG, pixels from offset 786, bottom row first.
// Each screen pixel becomes a `zoom` x `zoom` block.
Image show_picture(const std::vector<uint8_t> &tga_file, int zoom = 2);

// A tile grid flat on the screen: one block of `cell` pixels per cell, a one-pixel gap between.
struct Rgb8 {
  uint8_t r, g, b;
};
Image grid_image(const std::vector<std::vector<Rgb8>> &rows, int cell);

// The flag: 16 x 8 cells, white with a blue cross in table column 4 and table row 3.
Image flag_image(int cell = 12);

// The logo's 16 rows of 32 cells read from the show's source, '#' red and '.' black; nothing when
// the file is missing or holds no such rows.
std::optional<std::vector<std::string>> read_logo_rows(const std::string &source_path);
Image logo_image(const std::vector<std::string> &rows, int cell = 8);

}  // namespace preview
