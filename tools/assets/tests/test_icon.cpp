// The icon: the logo's cells as whole pixels inside a margin on a transparent ground at every size, the
// small sizes' own mark, the SVG that draws as the largest PNG, and the program that lays the sizes out
// for a desktop's icon theme.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "preview/icon.h"
#include "preview/picture_preview.h"
#include "run_program.h"

namespace {

using testing_support::read_file;
using testing_support::run;

// Without the source the failure is recorded and a dark grid of the right shape returned, so that
// callers can still index 16 rows of 32 cells.
std::vector<std::string> logo(void) {
  const auto rows = preview::read_logo_rows(MODE13_LOGO_SOURCE);
  if (!rows) ADD_FAILURE() << "no logo rows in " << MODE13_LOGO_SOURCE;
  return rows.value_or(std::vector<std::string>(16, std::string(32, '.')));
}

// Needs an image with an alpha channel, which icon_image fills at every size.
bool lit(const preview::Image &img, int x, int y) {
  return img.alpha[size_t(y) * size_t(img.width) + size_t(x)] != 0;
}

// The image as rows of '#' (opaque red) and '.' (transparent); anything else as '?'.
std::vector<std::string> as_rows(const preview::Image &img) {
  std::vector<std::string> rows;
  for (int y = 0; y < img.height; ++y) {
    std::string row;
    for (int x = 0; x < img.width; ++x) {
      const size_t i = size_t(y) * size_t(img.width) + size_t(x);
      const uint8_t a = img.alpha[i], r = img.rgb[3 * i], gb = img.rgb[3 * i + 1] | img.rgb[3 * i + 2];
      // A transparent pixel has to be black as well, so colour left under zero alpha shows as '?'.
      row += a == 255 && r == 255 && gb == 0 ? '#' : a == 0 && r == 0 && gb == 0 ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(Icon, At256EachLogoCellIsASevenPixelSquareInsideAMargin) {
  const std::vector<std::string> rows = logo();
  const preview::Image img = preview::icon_image(rows, 256);
  ASSERT_EQ(img.width, 256);
  ASSERT_EQ(img.height, 256);
  ASSERT_EQ(img.alpha.size(), 256u * 256u);
  // The logo's lit cells are its columns 0 to 31 and rows 2 to 15: 224 x 98 pixels, centred.
  const std::vector<std::string> drawn = as_rows(img);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      // The grid's corner is at (16, 65): (256 - 224) / 2 across, and (256 - 98) / 2 = 79 down,
      // less the two dark rows of 7 pixels above the lit ones.
      const int i = x - 16, j = y - 65;
      // The lower bounds matter because division truncates towards zero: -3 / 7 is 0, so pixels
      // just outside the grid would otherwise be taken for its first cells.
      const bool cell = i >= 0 && i < 224 && j >= 0 && j < 16 * 7 && rows[size_t(j / 7)][size_t(i / 7)] == '#';
      ASSERT_EQ(drawn[size_t(y)][size_t(x)], cell ? '#' : '.') << x << "," << y;
    }
}

TEST(Icon, At16TheSmallMarkIsOnePixelACell) {
  // The 14 x 9 mark at scale 1 leaves one column free on each side, and (16 - 9) / 2 = 3 rows
  // above it.
  const std::vector<std::string> want = {
      "................", "................", "................", ".#...#..#..####.", ".##.##.##.....#.",
      ".#.#.#..#....#..", ".#...#..#....##.", ".#...#..#.....#.", ".#...#..#..#..#.", ".#...#.###.###..",
      "................", ".##############.", "................", "................", "................",
      "................"};
  EXPECT_EQ(as_rows(preview::icon_image(logo(), 16)), want);
}

TEST(Icon, EverySizeKeepsAWholePixelMarkCentredInsideTheEdge) {
  const std::vector<std::string> rows = logo();
  long logo_cells = 0, small_cells = 0;
  // Counted from the marks themselves, so the expected number of pixels follows a change to the
  // logo.
  for (const std::string &r : rows) logo_cells += std::count(r.begin(), r.end(), '#');
  for (const std::string &r : preview::small_mark_rows()) small_cells += std::count(r.begin(), r.end(), '#');
  for (int size : {16, 22, 24, 32, 48, 64, 96, 100, 128, 256, 1024}) {
    SCOPED_TRACE(size);
    const preview::Image img = preview::icon_image(rows, size);
    const std::vector<std::string> drawn = as_rows(img);
    int x0 = size, y0 = size, x1 = -1, y1 = -1;
    long count = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        ASSERT_NE(drawn[size_t(y)][size_t(x)], '?') << "a pixel neither opaque red nor transparent at " << x << ","
                                                    << y;
        if (!lit(img, x, y)) continue;
        ++count;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    // The same margin that icon_layout keeps, worked out here again from the size alone.
    const int margin = std::max(1, size / 16);
    EXPECT_GE(std::min(x0, y0), margin);
    // Here x1 and y1 are the last lit pixels, not one past them, so they must stay strictly below
    // the margin's first pixel.
    EXPECT_LT(std::max(x1, y1), size - margin);
    // An odd remainder cannot be shared equally. At 22 pixels the 9 rows of the small mark leave
    // 13, which become 6 above and 7 below.
    EXPECT_LE(std::abs(x0 - (size - 1 - x1)), 1) << "centred across";
    EXPECT_LE(std::abs(y0 - (size - 1 - y1)), 1) << "centred down";
    // Among these sizes 24 comes closest to the limit: its mark is 14 pixels wide where 12 are
    // asked for.
    EXPECT_GE(x1 - x0 + 1, size / 2) << "the mark fills the icon";
    // Whole cells only: the lit pixels are the cells of one of the two marks, each scale x scale.
    const preview::IconLayout l = preview::icon_layout(rows, size);
    // At 96 pixels the scale is 2, so each lit cell must account for exactly four pixels; a lost
    // or overlapping block would change the count.
    EXPECT_EQ(count, long(l.scale) * l.scale * (l.rows == rows ? logo_cells : small_cells));
    // The bound fits the sizes listed above. The layout itself changes over at 72, where the
    // margin is 4, the room 64 and 64 / 32 = 2, so a size added between 72 and 95 would need
    // another bound here.
    EXPECT_EQ(l.rows == rows, size >= 96) << "the logo itself from 96 pixels on";
  }
}

TEST(Icon, ASizeOrALogoItCannotDrawIsRefused) {
  std::vector<std::string> rows = logo();
  // The nearest sizes outside the limits on either side.
  EXPECT_THROW(preview::icon_image(rows, 15), std::invalid_argument);
  EXPECT_THROW(preview::icon_image(rows, 1025), std::invalid_argument);
  // One spoiler for each check on the logo: the number of rows, a row's length, a cell's
  // character, and at least one lit cell.
  for (auto spoil : std::vector<void (*)(std::vector<std::string> &)>{
           [](std::vector<std::string> &r) { r.pop_back(); },
           [](std::vector<std::string> &r) { r[3].pop_back(); },
           [](std::vector<std::string> &r) { r[3][4] = 'x'; },
           [](std::vector<std::string> &r) { std::fill(r.begin(), r.end(), std::string(32, '.')); }}) {
    // Each spoiler gets a fresh copy, so one fault cannot hide behind another. Size 64 is valid,
    // which leaves the logo as the only reason to throw.
    std::vector<std::string> bad = rows;
    spoil(bad);
    EXPECT_THROW(preview::icon_image(bad, 64), std::invalid_argument);
  }
}

// A PNG or SVG file's pixels as 8-bit RGBA, by ImageMagick; the SVG through librsvg at 256 pixels.
std::string rgba_of(const std::string &path) {
  std::string file = path;
  if (path.size() > 4 && path.substr(path.size() - 4) == ".svg") {
    file = path + ".png";
    const testing_support::Result r = run({"rsvg-convert", "-w", "256", "-h", "256", "-o", file, path});
    EXPECT_EQ(r.status, 0) << r.err;
  }
  // Raw RGBA on standard output has no header, so the result is four bytes a pixel and two images
  // can be compared directly.
  const testing_support::Result r = run({"convert", file, "-depth", "8", "rgba:-"});
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

TEST(Icon, ProgramWritesTheThemesLayoutTheSameEachTime) {
  // A missing tool fails the test instead of skipping it.
  for (const char *tool : {"identify", "convert", "rsvg-convert"})
    ASSERT_TRUE(testing_support::on_path(tool)) << tool << " is missing: scripts/install-deps.sh installs it";
  const std::string dir = testing_support::make_temp_dir();
  const testing_support::Result r = run({MODE13_ICONS_BINARY, dir + "/a", "16", "48", "256"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(run({MODE13_ICONS_BINARY, dir + "/b", "16", "48", "256"}).status, 0);
  for (const std::string name : {"16x16/apps/mode13.png", "48x48/apps/mode13.png", "256x256/apps/mode13.png",
                                 "scalable/apps/mode13.svg"}) {
    const std::vector<uint8_t> a = read_file(dir + "/a/hicolor/" + name);
    // Two empty files would also compare equal, so each must first hold more than the 8 bytes of a
    // PNG signature.
    ASSERT_GT(a.size(), 8u) << name;
    EXPECT_EQ(a, read_file(dir + "/b/hicolor/" + name)) << name;
  }
  for (const char *size : {"16", "48", "256"}) {
    const std::string png = dir + "/a/hicolor/" + size + "x" + size + "/apps/mode13.png";
    const testing_support::Result id = run({"identify", "-format", "%w %h %m %A", png});
    EXPECT_EQ(id.out, std::string(size) + " " + size + " PNG True") << "with an alpha channel";
  }
  // The scalable icon is the largest drawn one.
  const std::string svg = rgba_of(dir + "/a/hicolor/scalable/apps/mode13.svg");
  EXPECT_EQ(svg.size(), 256u * 256u * 4u);
  // The path's edges fall on whole pixels at this size, so no blended edge pixels are expected.
  // Comparing inside EXPECT_TRUE keeps a failure from printing both 262144-byte strings.
  EXPECT_TRUE(svg == rgba_of(dir + "/a/hicolor/256x256/apps/mode13.png")) << "the SVG drawn at 256 differs";

  // These are refused while the arguments are read: no size at all, three numbers outside the
  // range, a size that is not plain digits, and an option in OUTDIR's place.
  for (const std::vector<std::string> &bad :
       std::vector<std::vector<std::string>>{{MODE13_ICONS_BINARY, dir},
                                             {MODE13_ICONS_BINARY, dir, "0"},
                                             {MODE13_ICONS_BINARY, dir, "15"},
                                             {MODE13_ICONS_BINARY, dir, "16x16"},
                                             {MODE13_ICONS_BINARY, dir, "2000"},
                                             {MODE13_ICONS_BINARY, "--bogus", "16"}})
    EXPECT_EQ(run(bad).status, 2) << bad.back();
  std::filesystem::remove_all(dir);
}

}  // namespace
