// Shared test helpers: temporary folders, test pictures, and running the mode13 program.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A fresh empty folder under the system's temporary folder, removed at process exit.
std::string make_temp_dir(void);

// The bytes of a 320x200 colour-mapped TGA: an 18-byte header, 768 map bytes, then the rows as given.
std::vector<uint8_t> tga_bytes(const std::vector<uint8_t> &colour_map, const std::vector<uint8_t> &pixels);
// A test picture of its own pattern and palette, different for each seed.
std::vector<uint8_t> test_picture(int seed);
// Writes the four show pictures (seeds 1..4) into dir.
void write_test_pictures(const std::string &dir);
// Writes a small valid Scream Tracker 3 module of our own as dir/piisi.s3m.
void write_test_module(const std::string &dir);
void write_file(const std::string &path, const std::vector<uint8_t> &bytes);
std::vector<uint8_t> read_file(const std::string &path);

struct run_result {
  int status;  // exit status, or 128 + signal
  std::string out, err;
};
// Runs the mode13 binary with these arguments, feeding it stdin_data (standard input is a file).
// env entries "NAME=value" are added to the environment.
run_result run_mode13(const std::vector<std::string> &args, const std::string &stdin_data = "",
                      const std::vector<std::string> &env = {});
// Splits text into lines (without their newlines).
std::vector<std::string> lines_of(const std::string &text);
