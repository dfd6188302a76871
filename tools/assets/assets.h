// The five data files of the show, as the generator writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct File {
  std::string name;
  std::vector<uint8_t> bytes;
};

// piisi.s3m, pressent.tga, untitled.tga, nut.tga, griits.tga, in that order.
std::vector<File> all_files();

// Writes every file into `dir`, creating it; throws std::runtime_error naming what failed.
void write_all(const std::string &dir);

}  // namespace assets
