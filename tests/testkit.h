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
// Runs any program (found on PATH) the same way; argv[0] is the program.
run_result run_program(const std::vector<std::string> &argv, const std::string &stdin_data = "",
                       const std::vector<std::string> &env = {});
// True if program is an executable in a folder of PATH.
bool on_path(const char *program);
// Splits text into lines (without their newlines).
std::vector<std::string> lines_of(const std::string &text);

// The floats of a raw little-endian float file.
std::vector<float> read_floats(const std::string &path);
// libopenmpt's own render of a module from its start, interleaved stereo at 44100 Hz, as a player with
// default settings gives it.
std::vector<float> reference_render(const std::vector<uint8_t> &module, int frames);
// Normalised cross-correlation of two sample runs of length n.
double correlation(const float *a, const float *b, size_t n);
// A PNG file's pixels as 8-bit red, green, blue, row by row; empty if it cannot be read.
std::vector<uint8_t> read_png_rgb(const std::string &path, int *width = nullptr, int *height = nullptr);

// A frame written by --frames: 320x200 palette indices and the 256 8-bit palette entries.
struct png_frame {
  std::vector<uint8_t> indices;
  uint8_t palette[256][3] = {};
};
// Reads such a frame; false unless it is a 320x200 8-bit palette PNG with 256 entries.
bool read_frame(const std::string &path, png_frame *frame);
