// The outputs as the program meets them. Each case runs the program as a user does.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "testkit.h"

namespace fs = std::filesystem;

namespace {

std::string show_folder(void) {
  std::string dir = make_temp_dir();
  write_test_pictures(dir);
  write_test_module(dir);
  return dir;
}

const std::vector<uint8_t> earlier_bytes = {'a', 'n', ' ', 'e', 'a', 'r', 'l', 'i', 'e', 'r', ' ', 'f', 'i', 'l', 'e'};

// A WAV written over a file keeps that file's permissions.
TEST(OutputsAllowed, AReplacedFileKeepsItsPermissions) {
  std::string dir = show_folder();
  for (mode_t mode : {0600, 0664}) {
    SCOPED_TRACE(mode);
    write_file(dir + "/show.wav", earlier_bytes);
    chmod((dir + "/show.wav").c_str(), mode);
    run_result r = run_mode13({"--data", dir, "--wav", dir + "/show.wav"});
    ASSERT_EQ(r.status, 0) << r.err;  // a complete recording
    struct stat st;
    ASSERT_EQ(stat((dir + "/show.wav").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_GT(st.st_size, 58);
  }
}

}  // namespace
