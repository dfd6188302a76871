// The icon: the logo's cells where a size gives them whole pixels, its ink kept at every size, and the
// program that lays the sizes out for a desktop's icon theme.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "preview/icon.h"
#include "preview/picture_preview.h"
#include "run_program.h"

namespace {

using testing_support::read_file;
using testing_support::run;

// When the source yields no logo rows, the failure is recorded without stopping the test, and
// sixteen blank rows of 32 cells stand in, so callers can still index every row and column.
std::vector<std::string> logo(void) {
  const auto rows = preview::read_logo_rows(MODE13_LOGO_SOURCE);
  if (!rows) ADD_FAILURE() << "no logo rows in " << MODE13_LOGO_SOURCE;
  return rows.value_or(std::vector<std::string>(16, std::string(32, '.')));
}

TEST(Icon, At256EachCellIsAnEightPixelSquare) {
  const std::vector<std::string> rows = logo();
  const preview::Image img = preview::icon_image(rows, 256);
  ASSERT_EQ(img.width, 256);
  ASSERT_EQ(img.height, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      // Integer division gives y = 64 row 0 and y = 191 row 15. Lines above 64 give negative rows,
      // so the range is checked before the cast to size_t.
      const int row = y / 8 - 8;  // the logo's 16 rows in the middle of 32
      const bool lit = row >= 0 && row < 16 && rows[size_t(row)][size_t(x / 8)] == '#';
      const uint8_t *p = &img.rgb[(size_t(y) * 256 + size_t(x)) * 3];
      ASSERT_EQ(p[0], lit ? 255 : 0) << x << "," << y;
      // The OR is zero only when green and blue both are.
      ASSERT_EQ(p[1] | p[2], 0) << x << "," << y;
    }
}

TEST(Icon, EverySizeKeepsTheLogosInk) {
  const std::vector<std::string> rows = logo();
  long cells = 0;
  for (const std::string &r : rows) cells += std::count(r.begin(), r.end(), '#');
  // 100 is no multiple of 32: a cell is 3.125 pixels wide there, so edges fall inside pixels and
  // their ink has to be shared out.
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 100}) {
    const preview::Image img = preview::icon_image(rows, size);
    long red = 0, other = 0;
    for (size_t i = 0; i < img.rgb.size(); i += 3) {
      red += img.rgb[i];
      other += img.rgb[i + 1] + img.rgb[i + 2];
    }
    // Each pixel rounds its share to the nearest level: half a level each at most.
    const double ink = 255.0 * double(cells) * size * size / (32.0 * 32.0);
    // At size 16 a cell covers a quarter of a pixel and adds 63.75 to the expected sum; the
    // tolerance is then 16 * 16 / 2 = 128.
    EXPECT_NEAR(double(red), ink, size * size / 2.0) << size;
    EXPECT_EQ(other, 0) << size;
  }
}

TEST(Icon, ProgramWritesTheThemesLayoutTheSameEachTime) {
  const std::string dir = testing_support::make_temp_dir();
  const testing_support::Result r = run({MODE13_ICONS_BINARY, dir + "/a", "16", "48", "256"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(run({MODE13_ICONS_BINARY, dir + "/b", "16", "48", "256"}).status, 0);
  for (const char *size : {"16", "48", "256"}) {
    const std::string name = std::string("/hicolor/") + size + "x" + size + "/apps/mode13.png";
    const std::vector<uint8_t> a = read_file(dir + "/a" + name);
    // A PNG signature alone is 8 bytes, so a file must hold more than that. This also keeps two
    // unreadable files from passing as equal.
    ASSERT_GT(a.size(), 8u) << name;
    EXPECT_EQ(a, read_file(dir + "/b" + name)) << name;
    if (testing_support::on_path("identify")) {
      const testing_support::Result id = run({"identify", "-format", "%w %h %m", dir + "/a" + name});
      EXPECT_EQ(id.out, std::string(size) + " " + size + " PNG");
    }
  }
  // Each of these must end in status 2: no size, zero, trailing text after a number, a size too
  // large, and an unknown option.
  for (const std::vector<std::string> &bad :
       std::vector<std::vector<std::string>>{{MODE13_ICONS_BINARY, dir},
                                             {MODE13_ICONS_BINARY, dir, "0"},
                                             {MODE13_ICONS_BINARY, dir, "16x16"},
                                             {MODE13_ICONS_BINARY, dir, "2000"},
                                             {MODE13_ICONS_BINARY, "--bogus", "16"}})
    EXPECT_EQ(run(bad).status, 2) << bad.back();
  std::filesystem::remove_all(dir);
}

}  // namespace
