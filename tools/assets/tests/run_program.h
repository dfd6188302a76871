// Running the generator's programs and other tools from the tests, without a shell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct Result {
  int status = -1;  // exit status, or -1 when the program could not run or was killed
  std::string out, err;
};

// Runs argv[0] (looked up on PATH) with the arguments, collecting both output streams.
Result run(const std::vector<std::string> &argv);

// True when `program` is an executable file somewhere on PATH.
bool on_path(const std::string &program);

// A fresh empty directory under the system's temporary directory.
std::string make_temp_dir();

std::vector<uint8_t> read_file(const std::string &path);

}  // namespace testing_support
