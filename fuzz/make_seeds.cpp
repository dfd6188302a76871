// Writes the fuzz targets' seed corpora: the show's own data files, the tests' fixtures, and those fixtures
// cut short where the readers change course. Made at build time into the build tree.
// Usage: fuzz_make_seeds SEED_DIR DATA_DIR
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "s3m_maker.h"
#include "testkit.h"

namespace fs = std::filesystem;

static std::vector<uint8_t> head(const std::vector<uint8_t> &bytes, size_t n) {
  size_t kept = n < bytes.size() ? n : bytes.size();
  return std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(kept));
}

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SEED_DIR DATA_DIR\n", argv[0]);
    return 2;
  }
  const fs::path seeds = argv[1], data = argv[2];
  const fs::path pictures = seeds / "picture", modules = seeds / "module";
  fs::remove_all(seeds);
  fs::create_directories(pictures);
  fs::create_directories(modules);

  int copied = 0;
  for (const auto &entry : fs::directory_iterator(data)) {
    const fs::path &p = entry.path();
    const fs::path *to = p.extension() == ".tga" ? &pictures : p.extension() == ".s3m" ? &modules : nullptr;
    if (!to) continue;
    fs::copy_file(p, *to / p.filename());
    copied++;
  }
  if (copied != 5) {
    std::fprintf(stderr, "fuzz_make_seeds: %d data files in %s, not the show's 5\n", copied, data.c_str());
    return 1;
  }

  // A picture that ends in the header, one that ends after its colour map, one that ends halfway down.
  std::vector<uint8_t> picture = test_picture(1);
  for (int seed = 1; seed <= 4; seed++)
    write_file((pictures / ("test" + std::to_string(seed) + ".tga")).string(), test_picture(seed));
  write_file((pictures / "cut_header.tga").string(), head(picture, 18));
  write_file((pictures / "cut_map.tga").string(), head(picture, 18 + 768));
  write_file((pictures / "cut_pixels.tga").string(), head(picture, 18 + 768 + 32000));

  // The test module whole, and cut in its instrument headers, its patterns and its last sample's data.
  made_module m = make_test_module();
  write_file((modules / "test.s3m").string(), m.bytes);
  write_file((modules / "cut_instruments.s3m").string(), head(m.bytes, m.instruments_at + 40));
  write_file((modules / "cut_patterns.s3m").string(), head(m.bytes, m.patterns_at + 8));
  write_file((modules / "cut_samples.s3m").string(), head(m.bytes, m.bytes.size() - 1));
  return 0;
}
