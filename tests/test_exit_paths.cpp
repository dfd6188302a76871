// Ways out of the program that the other suites do not reach: a recording that fails while it is made.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "testkit.h"

namespace {

// An encoder that takes nothing and quits: the recording fails while it is being made.
TEST(ExitPaths, ARecordingWhoseEncoderStopsEndsWith3AndLeavesNoFile) {
  std::string dir = make_temp_dir();
  write_test_pictures(dir);
  write_test_module(dir);
  std::string bin = dir + "/bin";
  std::filesystem::create_directory(bin);
  write_file(bin + "/ffmpeg", std::vector<uint8_t>{'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n', 'e', 'x', 'i',
                                                   't', ' ', '1', '\n'});
  chmod((bin + "/ffmpeg").c_str(), 0755);
  std::string out = dir + "/out";
  std::filesystem::create_directory(out);
  const char *path = std::getenv("PATH");
  run_result r = run_mode13({"--data", dir, "--record", out + "/show.mkv"}, "",
                            {"PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin")});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "mode13: the recording failed: ffmpeg stopped reading\n");
  EXPECT_TRUE(std::filesystem::is_empty(out)) << "no file and no temporary left";
}

}  // namespace
