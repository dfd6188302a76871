// mode13-icons OUTDIR SIZE...: the program's icon in the hicolor theme's layout,
// OUTDIR/hicolor/SIZExSIZE/apps/mode13.png and OUTDIR/hicolor/scalable/apps/mode13.svg, made from the
// logo in the show's source.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "preview/icon.h"
#include "preview/picture_preview.h"

#ifndef MODE13_LOGO_SOURCE
// A build can define its own path; this default is relative, so it depends on the directory the
// program is started from.
#define MODE13_LOGO_SOURCE "src/scenes/logo_grid.cpp"
#endif

namespace {

// A size written as plain digits, from 16 to 1024; 0 for anything else.
int parse_size(const char *text) {
  int v = 0;
  for (const char *p = text; *p; ++p) {
    // The bound is tested before each further digit, so v stays below 10250 and cannot overflow
    // however long the text is. An empty text leaves v at 0 and is refused by the range check
    // below.
    if (*p < '0' || *p > '9' || v > preview::kIconMaxSize) return 0;
    v = v * 10 + (*p - '0');
  }
  return v >= preview::kIconMinSize && v <= preview::kIconMaxSize ? v : 0;
}

void write_text(const std::filesystem::path &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Closing flushes what is still buffered, so the check after it also sees a write that fails
  // only at the end, as on a full disk.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf(
        "usage: mode13-icons OUTDIR SIZE...\n"
        "Writes the icon, made from the logo, as OUTDIR/hicolor/SIZExSIZE/apps/mode13.png\n"
        "for each SIZE (16 to 1024 pixels), and as OUTDIR/hicolor/scalable/apps/mode13.svg.\n");
    return 0;
  }
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(parse_size(argv[i]));
  // One bad size refuses the whole command before anything is written. The count of arguments is
  // tested first, since argv[1] may not exist.
  if (argc < 3 || argv[1][0] == '-' || argv[1][0] == '\0' || std::count(sizes.begin(), sizes.end(), 0)) {
    std::fprintf(stderr, "usage: mode13-icons OUTDIR SIZE...\n");
    return 2;
  }
  const auto logo = preview::read_logo_rows(MODE13_LOGO_SOURCE);
  if (!logo) {
    std::fprintf(stderr, "mode13-icons: no logo rows in %s\n", MODE13_LOGO_SOURCE);
    return 1;
  }
  try {
    for (int size : sizes) {
      const std::string name = std::to_string(size) + "x" + std::to_string(size);
      const std::filesystem::path dir = std::filesystem::path(argv[1]) / "hicolor" / name / "apps";
      // Folders that already exist are no error, so a second run into the same OUTDIR writes over
      // its icons.
      std::filesystem::create_directories(dir);
      preview::write_png((dir / "mode13.png").string(), preview::icon_image(*logo, size));
    }
    const std::filesystem::path scalable = std::filesystem::path(argv[1]) / "hicolor" / "scalable" / "apps";
    std::filesystem::create_directories(scalable);
    write_text(scalable / "mode13.svg", preview::icon_svg(*logo));
  } catch (const std::exception &e) {
    // Files written before the failure stay where they are.
    std::fprintf(stderr, "mode13-icons: %s\n", e.what());
    return 1;
  }
  return 0;
}
