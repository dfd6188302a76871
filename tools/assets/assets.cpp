/*
 * Generates the module and the four pictures in memory, then writes them out one by one. The list
 * is complete before the first file is opened, so a failed write leaves the earlier files in
 * place.
 */
#include "assets.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "art/pictures.h"
#include "music/piisi.h"
#include "tga/tga_writer.h"

namespace assets {

std::vector<File> all_files() {
  return {
      {"piisi.s3m", s3m::write(piisi::module())},    {"pressent.tga", tga::write(art::pressent())},
      {"untitled.tga", tga::write(art::untitled())}, {"nut.tga", tga::write(art::nut())},
      {"griits.tga", tga::write(art::griits())},
  };
}

void write_all(const std::string &dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) throw std::runtime_error("cannot create " + dir + ": " + error.message());
  for (const File &f : all_files()) {
    const std::filesystem::path path = std::filesystem::path(dir) / f.name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
    // Closing flushes the buffer, so the check below catches late write errors as well as a failed
    // open.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace assets
