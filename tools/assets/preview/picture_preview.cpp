/*
 * Decodes raw picture files and coloured cell grids into RGB images held in memory. The flag and
 * the logo both become a table of colours first, and one routine then draws either table as blocks
 * with gaps. The logo is not compiled in: its rows are scanned out of a source file as text and
 * handed on as strings, so reading and drawing are separate calls, and the reader's empty result
 * must be tested before drawing.
 */
#include "preview/picture_preview.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace preview {

Image show_picture(const std::vector<uint8_t> &f, int zoom) {
  // This one test covers all the reads below: an index of 255 ends at byte 18 + 765 + 2 = 785, and
  // the last pixel is byte 64785.
  if (f.size() < 18 + 768 + 64000) throw std::invalid_argument("picture file shorter than 64786 bytes");
  Image img(320 * zoom, 200 * zoom);
  auto widen = [](uint8_t byte) {
    // Copying the top two of the six bits into the low end makes full scale reach 255: byte 255
    // gives 63, then 252 | 3 = 255, while byte 128 gives 32, then 130.
    const uint8_t v = byte >> 2;
    return static_cast<uint8_t>(v << 2 | v >> 4);
  };
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      // Screen row 0 is the last row stored, so it starts at 786 + 199 * 320 = 64466.
      const uint8_t index = f[786 + static_cast<size_t>(199 - y) * 320 + x];
      // The map stores blue, green, red, which is why c[2] is passed as red below.
      const uint8_t *c = &f[18 + 3 * index];
      for (int dy = 0; dy < zoom; ++dy)
        for (int dx = 0; dx < zoom; ++dx) img.set(x * zoom + dx, y * zoom + dy, widen(c[2]), widen(c[1]), widen(c[0]));
    }
  return img;
}

Image grid_image(const std::vector<std::vector<Rgb8>> &rows, int cell) {
  // The first row sets the width. An empty table throws std::out_of_range here, and so does a
  // shorter later row at its at(i); cells beyond the width are not drawn.
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows.at(0).size());
  const int pitch = cell + 1;
  // The extra pixel closes the right and bottom edges: 16 cells of 12 pixels make 16 * 13 + 1 =
  // 209.
  Image img(w * pitch + 1, h * pitch + 1);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) img.set(x, y, 40, 40, 48);  // gaps in dark grey
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const Rgb8 c = rows[j].at(i);
      for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) img.set(1 + i * pitch + x, 1 + j * pitch + y, c.r, c.g, c.b);
    }
  return img;
}

Image flag_image(int cell) {
  // Cell 64 shows as (63,63,63) and 192 as (0,0,63) under the grey/blue ramp; 6-bit widened.
  const Rgb8 white{255, 255, 255}, blue{0, 0, 255};
  std::vector<std::vector<Rgb8>> rows(8, std::vector<Rgb8>(16, white));
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 16; ++i)
      if (j == 3 || i == 4) rows[j][i] = blue;
  return grid_image(rows, cell);
}

std::optional<std::vector<std::string>> read_logo_rows(const std::string &source_path) {
  std::ifstream in(source_path);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  // Every string literal in the file, in order; the logo is the one run of 16 rows of 32 cells.
  std::vector<std::string> rows;
  // Quotes are paired purely in file order, without regard to escapes or comments, so the scan
  // relies on an even number of them ahead of the logo.
  for (size_t at = 0; (at = s.find('"', at)) != std::string::npos;) {
    const size_t end = s.find('"', at + 1);
    if (end == std::string::npos) break;
    const std::string lit = s.substr(at + 1, end - at - 1);
    if (lit.size() == 32 && lit.find_first_not_of("#.") == std::string::npos) rows.push_back(lit);
    // Steps past the closing quote, which would otherwise open the next literal.
    at = end + 1;
  }
  // The count must match exactly: a 17th literal of this shape anywhere in the file also gives
  // nothing.
  if (rows.size() != 16) return std::nullopt;
  return rows;
}

Image logo_image(const std::vector<std::string> &rows, int cell) {
  // Cell 64 shows as full red (63,0,0) under the red/green ramp, cell 0 as black.
  std::vector<std::vector<Rgb8>> grid;
  for (const std::string &r : rows) {
    std::vector<Rgb8> line;
    for (char c : r) line.push_back(c == '#' ? Rgb8{255, 0, 0} : Rgb8{0, 0, 0});
    grid.push_back(line);
  }
  return grid_image(grid, cell);
}

}  // namespace preview
