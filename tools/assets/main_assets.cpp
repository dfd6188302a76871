// mode13-assets OUTDIR: writes the show's five data files into OUTDIR.
#include <cstdio>
#include <cstring>
#include <exception>

#include "assets.h"

int main(int argc, char **argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf(
        "usage: mode13-assets OUTDIR\n"
        "Writes piisi.s3m, pressent.tga, untitled.tga, nut.tga and griits.tga into OUTDIR.\n");
    return 0;
  }
  // A leading dash is refused, so a mistyped option never becomes a directory name; an empty
  // argument is refused too. Usage errors exit with 2, failures while generating or writing with
  // 1.
  if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: mode13-assets OUTDIR\n");
    return 2;
  }
  try {
    assets::write_all(argv[1]);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "mode13-assets: %s\n", e.what());
    return 1;
  }
  return 0;
}
