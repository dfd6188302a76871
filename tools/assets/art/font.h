// mode13's own bitmap font: lower case, digits and punctuation, proportional, 9 rows a glyph
// (ascenders from row 0, x-height rows 2..6, descenders rows 7..8).
#pragma once

#include <string_view>

namespace art {

constexpr int kGlyphRows = 9;

struct Glyph {
  int width = 0;                   // columns, without the spacing that follows
  const char *rows[kGlyphRows]{};  // '#' set, '.' clear
  bool set(int x, int y) const { return rows[y][x] == '#'; }
};

// The glyph of a character; throws std::invalid_argument for one the font does not have.
const Glyph &glyph(char c);

// Width in font pixels of a line of text, with one column between glyphs and `space` for ' '.
int text_width(std::string_view text, int space = 3);

}  // namespace art
