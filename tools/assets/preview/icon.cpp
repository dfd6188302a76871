/*
 * Turns the logo's rows of cells into one square icon, either as pixels with an alpha channel or
 * as an SVG path. Both drawing functions start from icon_layout, so they share its checks, its
 * choice of mark and its whole-pixel geometry. The layout measures the lit cells, finds the
 * largest scale that fits inside the margin, and changes to the small mark when the logo would get
 * less than two pixels a cell.
 */
#include "preview/icon.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <stdexcept>

namespace preview {

namespace {

constexpr uint8_t kRed[3] = {255, 0, 0};

// The small mark, assembled from glyphs 7 rows high with a blank column between them, then a blank row
// and the bar under all three, as the logo has it.
std::vector<std::string> assemble_small_mark() {
  const std::array<const char *, 7> m = {"#...#", "##.##", "#.#.#", "#...#", "#...#", "#...#", "#...#"};
  const std::array<const char *, 7> one = {".#.", "##.", ".#.", ".#.", ".#.", ".#.", "###"};
  const std::array<const char *, 7> three = {"####", "...#", "..#.", "..##", "...#", "#..#", "###."};
  std::vector<std::string> rows;
  // Each row is 5 + 1 + 3 + 1 + 4 = 14 cells wide; with the blank row and the bar the mark is 9
  // rows high.
  for (size_t r = 0; r < m.size(); ++r) rows.push_back(std::string(m[r]) + "." + one[r] + "." + three[r]);
  rows.push_back(std::string(rows[0].size(), '.'));
  rows.push_back(std::string(rows[0].size(), '#'));
  return rows;
}

void check_logo(const std::vector<std::string> &rows) {
  if (rows.size() != 16) throw std::invalid_argument("the logo has 16 rows");
  for (const std::string &r : rows) {
    if (r.size() != 32) throw std::invalid_argument("a logo row has 32 cells");
    // icon_svg ends a run only at a '.', while icon_image skips whatever is not '#', so a third
    // character would make the two drawings differ.
    if (r.find_first_not_of("#.") != std::string::npos) throw std::invalid_argument("a logo cell is '#' or '.'");
  }
}

struct Box {
  int x0, y0, x1, y1;  // the lit cells' bounds, x1 and y1 past the last
};

Box lit_box(const std::vector<std::string> &rows) {
  // The bounds start inside out, so the first lit cell replaces all four, and x1 still at -1 means
  // that none was found.
  Box b{1 << 30, 1 << 30, -1, -1};
  for (int j = 0; j < static_cast<int>(rows.size()); ++j)
    for (int i = 0; i < static_cast<int>(rows[static_cast<size_t>(j)].size()); ++i)
      if (rows[static_cast<size_t>(j)][static_cast<size_t>(i)] == '#') {
        b.x0 = std::min(b.x0, i);
        b.y0 = std::min(b.y0, j);
        b.x1 = std::max(b.x1, i + 1);
        b.y1 = std::max(b.y1, j + 1);
      }
  if (b.x1 < 0) throw std::invalid_argument("the logo has no lit cell");
  return b;
}

// The largest whole scale at which the lit cells fit in room x room.
int fitting_scale(const Box &b, int room) { return room / std::max(b.x1 - b.x0, b.y1 - b.y0); }

}  // namespace

const std::vector<std::string> &small_mark_rows() {
  static const std::vector<std::string> rows = assemble_small_mark();
  return rows;
}

IconLayout icon_layout(const std::vector<std::string> &logo_rows, int size) {
  check_logo(logo_rows);
  if (size < kIconMinSize || size > kIconMaxSize) throw std::invalid_argument("an icon is 16 to 1024 pixels");
  // At 16 pixels the margin is 1 and the room 14; at 256 they are 16 and 224.
  const int room = size - 2 * std::max(1, size / 16);
  IconLayout layout;
  layout.rows = logo_rows;
  Box box = lit_box(logo_rows);
  layout.scale = fitting_scale(box, room);
  // With a logo lit across all 32 columns, size 64 has room 56 and 56 / 32 gives 1, so the small
  // mark is taken at 56 / 14 = 4.
  if (layout.scale < 2) {
    layout.rows = small_mark_rows();
    box = lit_box(layout.rows);
    layout.scale = fitting_scale(box, room);
  }
  // The lit box is centred, not the grid, so the dark cells before it are taken off again. For lit
  // rows 2 to 15 at scale 7 in 256 pixels, top is (256 - 98) / 2 - 14 = 65.
  layout.left = (size - layout.scale * (box.x1 - box.x0)) / 2 - layout.scale * box.x0;
  layout.top = (size - layout.scale * (box.y1 - box.y0)) / 2 - layout.scale * box.y0;
  return layout;
}

Image icon_image(const std::vector<std::string> &logo_rows, int size) {
  const IconLayout l = icon_layout(logo_rows, size);
  Image img(size, size);
  // A new Image has no alpha, which means opaque; the zeros make the ground transparent until a
  // cell is drawn.
  img.alpha.assign(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
  for (size_t j = 0; j < l.rows.size(); ++j)
    for (size_t i = 0; i < l.rows[j].size(); ++i) {
      if (l.rows[j][i] != '#') continue;
      const int x0 = l.left + l.scale * static_cast<int>(i), y0 = l.top + l.scale * static_cast<int>(j);
      for (int y = y0; y < y0 + l.scale; ++y)
        for (int x = x0; x < x0 + l.scale; ++x) {
          img.set(x, y, kRed[0], kRed[1], kRed[2]);
          img.alpha[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] = 255;
        }
    }
  return img;
}

std::string icon_svg(const std::vector<std::string> &logo_rows) {
  constexpr int size = 256;
  const IconLayout l = icon_layout(logo_rows, size);
  std::ostringstream svg;
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << size << "\" height=\"" << size
      << "\" viewBox=\"0 0 " << size << " " << size << "\">\n"
      << "  <title>mode13</title>\n"
      << "  <path fill=\"#ff0000\" d=\"";
  for (size_t j = 0; j < l.rows.size(); ++j) {
    const std::string &row = l.rows[j];
    for (size_t i = row.find('#'); i != std::string::npos; i = row.find('#', i)) {
      // A run that reaches the row's end finds no '.', and the npos it gets is cut to the row's
      // length.
      const size_t end = std::min(row.find('.', i), row.size());
      const int w = l.scale * static_cast<int>(end - i);
      svg << "M" << l.left + l.scale * static_cast<int>(i) << " " << l.top + l.scale * static_cast<int>(j) << "h"
          << w << "v" << l.scale << "h-" << w << "z";
      i = end;
    }
  }
  svg << "\"/>\n</svg>\n";
  return svg.str();
}

}  // namespace preview
