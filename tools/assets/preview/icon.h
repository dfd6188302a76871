// The program's icon: the show's logo, red on a transparent ground, in the square sizes a desktop asks
// for, and as a scalable SVG.
#pragma once

#include <string>
#include <vector>

#include "preview/png_writer.h"

namespace preview {

// Where a mark's cells land in a square icon: each '#' of `rows` is a `scale` x `scale` block, cell
// (i, j) at (left + scale i, top + scale j).
struct IconLayout {
  std::vector<std::string> rows;
  int scale = 0, left = 0, top = 0;
};

// The smallest icon size drawn, and the largest.
constexpr int kIconMinSize = 16, kIconMaxSize = 1024;

// Every size keeps a margin of a sixteenth of its side (at least a pixel) around the mark, and draws
// it in whole pixels a cell, so that no edge is smeared. Where the logo's 32 cells would get less than
// two pixels each, its letters are drawn again in a 14 x 9 mark of their own, whose pixels stay whole
// down to 16 x 16. The mark's lit cells are centred. Throws std::invalid_argument on a size outside
// kIconMinSize to kIconMaxSize or a logo that is not 16 rows of 32 '#' or '.' cells.
IconLayout icon_layout(const std::vector<std::string> &logo_rows, int size);

// The small sizes' mark: M, 1 and 3 over the logo's bar.
const std::vector<std::string> &small_mark_rows();

// The icon at size x size: red where the layout puts a cell, fully transparent elsewhere.
Image icon_image(const std::vector<std::string> &logo_rows, int size);

// The scalable icon: the 256 x 256 layout as an SVG, one path of the lit runs row by row, so that
// drawn at 256 pixels it is icon_image(logo_rows, 256).
std::string icon_svg(const std::vector<std::string> &logo_rows);

}  // namespace preview
