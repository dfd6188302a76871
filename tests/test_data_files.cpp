// Odd things in place of the data files, and odd values on the command line: nothing hangs, nothing is
// read that should not be, and every refusal says so in one line.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "s3m_maker.h"
#include "testkit.h"

namespace {

struct odd_file_case {
  const char *name;
  const char *file;  // the data file put in place
  void (*make)(const std::string &path);
  int status;
  const char *err;  // standard error, whole
};

void make_fifo(const std::string &path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }
void make_dev_zero_link(const std::string &path) { std::filesystem::create_symlink("/dev/zero", path); }
void make_folder(const std::string &path) { std::filesystem::create_directory(path); }
void make_link_loop(const std::string &path) { std::filesystem::create_symlink(path, path); }
// 4 GB of zeros, sparse: no signature in its header, so nothing past the header may be read.
void make_huge_zeros(const std::string &path) {
  std::filesystem::remove(path);
  std::ofstream(path).close();
  std::filesystem::resize_file(path, 4ull << 30);
}
// A real module's header on a 100 MB file: larger than any Scream Tracker 3 module.
void make_huge_module(const std::string &path) {
  std::vector<uint8_t> m = make_test_module().bytes;
  write_file(path, std::vector<uint8_t>(m.begin(), m.begin() + 96));
  std::filesystem::resize_file(path, 100ull << 20);
}

const odd_file_case odd_files[] = {
    {"module_fifo", "piisi.s3m", make_fifo, 255, "MIDAS Error: Unable to read file\n"},
    {"module_device", "piisi.s3m", make_dev_zero_link, 255, "MIDAS Error: Unable to read file\n"},
    {"module_folder", "piisi.s3m", make_folder, 255, "MIDAS Error: Unable to read file\n"},
    {"module_link_loop", "piisi.s3m", make_link_loop, 255, "MIDAS Error: Invalid path\n"},
    {"module_huge_zeros", "piisi.s3m", make_huge_zeros, 255, "MIDAS Error: Invalid module file\n"},
    {"module_huge_with_header", "piisi.s3m", make_huge_module, 255, "MIDAS Error: Invalid module file\n"},
    {"picture_fifo", "pressent.tga", make_fifo, 1, "mode13: cannot open pressent.tga: not a regular file\n"},
    {"picture_device", "untitled.tga", make_dev_zero_link, 1, "mode13: cannot open untitled.tga: not a regular file\n"},
    {"picture_folder", "nut.tga", make_folder, 1,  // read twice (shown, then the texture), said once
     "mode13: cannot open nut.tga: Is a directory\n"},
};

class OddDataFile : public ::testing::TestWithParam<odd_file_case> {};

TEST_P(OddDataFile, IsRefusedWithoutWaitingOrReading) {
  const odd_file_case &c = GetParam();
  std::string dir = make_temp_dir();
  write_test_pictures(dir);
  write_test_module(dir);
  std::filesystem::remove(dir + "/" + c.file);
  c.make(dir + "/" + c.file);
  // timeout: a FIFO that is waited for would hang the show for ever
  run_result r = run_program({"timeout", "20", MODE13_BINARY, "--headless", "--data", dir, "--trace", "-"});
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(lines_of(r.out).size(), c.status == 1 ? 984u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddDataFile, ::testing::ValuesIn(odd_files),
                         [](const ::testing::TestParamInfo<odd_file_case> &info) {
                           return std::string(info.param.name);
                         });

// A data folder whose path is longer than any path can be: the names are never cut to fit.
TEST(DataFolder, APathTooLongIsAnErrorNotAShorterName) {
  std::string dir = make_temp_dir();
  write_test_pictures(dir);
  write_test_module(dir);
  std::string longer = dir;
  while (longer.size() < 5000) longer += "/.";
  run_result r = run_mode13({"--headless", "--data", longer, "--trace", "-"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "mode13: --data " + longer + ": File name too long\nMIDAS Error: Invalid path\n");
}

// A --data that holds no module is said in a line of ours, naming it, before the kit's own: it does not exist,
// it is no folder (a device, a socket), or the module is not in it.
TEST(DataFolder, OneWithoutTheModuleIsNamedBeforeTheKitsLine) {
  std::string dir = make_temp_dir();
  std::string socket_path = dir + "/socket";
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket_path.c_str());
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
  std::filesystem::create_directory(dir + "/empty");
  write_test_pictures(dir + "/empty");
  const struct {
    std::string folder, line;
  } cases[] = {
      {dir + "/nonexistent", "mode13: --data " + dir + "/nonexistent: No such file or directory"},
      {"/dev/zero", "mode13: --data /dev/zero is not a folder"},
      {socket_path, "mode13: --data " + socket_path + " is not a folder"},
      {dir + "/empty", "mode13: no piisi.s3m in " + dir + "/empty"},
  };
  for (const auto &c : cases) {
    run_result r = run_mode13({"--headless", "--data", c.folder, "--trace", "-"});
    EXPECT_EQ(r.status, 255) << c.folder;
    EXPECT_EQ(r.err, c.line + "\nMIDAS Error: File does not exist\n");
    EXPECT_EQ(r.out, "") << c.folder;
  }
  close(s);
}

TEST(CommandLine, NumbersAndPairsAreTakenOnlyAsWritten) {
  const char *const fps_err = "mode13: --fps wants a number from 1 to 1000, not '%s' (see mode13 --help)\n";
  const char *const size_err =
      "mode13: --record-size wants an even WIDTHxHEIGHT from 320x200 to 7680x4320, not '%s' (see mode13 --help)\n";
  const char *const size_alone =
      "mode13: --record-size is the frame size of an .mp4 recording: it needs --record FILE.mp4 (see mode13 --help)\n";
  const char *const rate_err = "mode13: --record-fps wants a number from 1 to 1000, not '%s' (see mode13 --help)\n";
  const char *const rate_alone =
      "mode13: --record-fps is the frame rate of a recording: it needs --record FILE (see mode13 --help)\n";
  struct {
    std::vector<std::string> args;
    const char *format;  // %s: the value
    const char *value;
  } cases[] = {
      {{"--fps", "0x46"}, fps_err, "0x46"},
      {{"--fps", "inf"}, fps_err, "inf"},
      {{"--fps", " 70"}, fps_err, " 70"},
      {{"--fps", "7e1"}, fps_err, "7e1"},
      {{"--record-size", "4294967616x200", "--record", "a.mp4"}, size_err, "4294967616x200"},
      {{"--record-size", "+640x480", "--record", "a.mp4"}, size_err, "+640x480"},
      {{"--record-size", "640x480 ", "--record", "a.mp4"}, size_err, "640x480 "},
      {{"--record-size", "640x480"}, size_alone, ""},
      {{"--record-size", "640x480", "--record", "a.mkv"}, size_alone, ""},
      {{"--record-fps", "60.5x", "--record", "a.mp4"}, rate_err, "60.5x"},
      {{"--record-fps", "0", "--record", "a.mp4"}, rate_err, "0"},
      {{"--record-fps", "60"}, rate_alone, ""},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    run_result r = run_mode13(args);
    char want[256];
    std::snprintf(want, sizeof want, c.format, c.value);
    EXPECT_EQ(r.status, 2) << c.args[1];
    EXPECT_EQ(r.err, want);
  }
}

// Without a window system SDL would draw nowhere and say nothing; the viewer is told, as for any window
// that cannot open. The show goes on unseen: its first frame comes after the line, and a SIGTERM ends it.
TEST(DisplayWindow, WithoutAWindowSystemSaysSo) {
  const std::string trace = make_temp_dir() + "/trace";
  live_run run({"--data", show_data_dir(), "--display", "window", "--trace", trace},
               {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER=dummy"});
  ASSERT_TRUE(run.wait_line("picture pressent.tga ")) << run.err();
  run.signal(SIGTERM);
  ASSERT_TRUE(run.wait_exit(std::chrono::seconds(3))) << "still running after SIGTERM";
  EXPECT_EQ(run.status(), 143);
  EXPECT_FALSE(run.signalled()) << "killed by the signal, not ended by the show";
  EXPECT_EQ(run.err(), "mode13: cannot open a window (no window system): the show plays unseen, on the real clock\n");
}

}  // namespace
