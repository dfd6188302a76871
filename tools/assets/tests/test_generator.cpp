// mode13-assets and mode13-previews as programs: their command lines, the same bytes on every run,
// and files that other programs read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "run_program.h"

namespace {

using testing_support::on_path;
using testing_support::read_file;
using testing_support::run;

const char *const kFiles[] = {"piisi.s3m", "pressent.tga", "untitled.tga", "nut.tga", "griits.tga"};

// Two runs of the generator into dir/data and dir/again, at once; each run's status and standard error
// beside its folder, as data.status, data.err and so on.
void generate_twice(const std::string &dir) {
  auto generate = [&](const char *name) {
    const testing_support::Result r = run({MODE13_ASSETS_BINARY, dir + "/" + name});
    std::ofstream(dir + "/" + name + ".status") << r.status;
    std::ofstream(dir + "/" + name + ".err") << r.err;
  };
  std::thread again(generate, "again");
  generate("data");
  again.join();
}

// Under CTest each check is a process of its own: the generator's output is made once, by this set-up test
// of the fixture, into the folder MODE13_GENERATED names, and the checks read it there.
TEST(GeneratedFixture, GeneratesTwice) {
  const char *dir = std::getenv("MODE13_GENERATED");
  if (!dir) GTEST_SKIP() << "CTest runs this as the generated fixture's set-up";
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(std::filesystem::create_directories(dir)) << dir;
  generate_twice(dir);
}

// The two runs' output: the fixture's, or, when the checks run without it, made here once for this process.
class Generated : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (const char *made = std::getenv("MODE13_GENERATED")) {
      dir_ = new std::string(made);
    } else {
      dir_ = new std::string(testing_support::make_temp_dir());
      owned_ = true;
      generate_twice(*dir_);
    }
  }
  static void TearDownTestSuite() {
    if (owned_) std::filesystem::remove_all(*dir_);
    delete dir_;
  }
  void SetUp() override {
    for (const char *name : {"data", "again"}) {
      std::ifstream status(*dir_ + "/" + name + ".status");
      int s = -1;
      status >> s;
      const std::vector<uint8_t> err = read_file(*dir_ + "/" + name + ".err");
      ASSERT_EQ(s, 0) << name << ": " << std::string(err.begin(), err.end());
      EXPECT_EQ(std::string(err.begin(), err.end()), "") << name;
    }
  }
  static std::string file(const char *name) { return *dir_ + "/data/" + name; }
  static inline std::string *dir_ = nullptr;
  static inline bool owned_ = false;
};

TEST_F(Generated, TwoRunsWriteTheSameBytes) {
  for (const char *name : kFiles) {
    const std::vector<uint8_t> first = read_file(file(name));
    EXPECT_FALSE(first.empty()) << name;
    EXPECT_EQ(first, read_file(*dir_ + "/again/" + name)) << name;
  }
  EXPECT_EQ(read_file(file("nut.tga")).size(), 64786u);
}

TEST_F(Generated, ImageMagickReadsThePictures) {
  if (!on_path("identify")) GTEST_SKIP() << "identify is not installed";
  for (const char *name : kFiles) {
    if (!std::string(name).ends_with(".tga")) continue;
    const testing_support::Result size = run({"identify", "-format", "%w %h %m", file(name)});
    EXPECT_EQ(size.status, 0) << size.err;
    EXPECT_EQ(size.out, "320 200 TGA") << name;
    const testing_support::Result verbose = run({"identify", "-verbose", file(name)});
    EXPECT_NE(verbose.out.find("Colormap entries: 256"), std::string::npos) << name;
  }
}

TEST_F(Generated, Openmpt123RendersTheSoundtrack) {
  if (!on_path("openmpt123")) GTEST_SKIP() << "openmpt123 is not installed";
  const testing_support::Result info = run({"openmpt123", "--info", file("piisi.s3m")});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("Scream Tracker 3.20"), std::string::npos) << info.out;
  // Rendered beside a copy: the generated folder is only read.
  const std::string module = testing_support::make_temp_dir() + "/piisi.s3m";
  std::filesystem::copy_file(file("piisi.s3m"), module);
  const testing_support::Result r = run({"openmpt123", "--quiet", "--render", "--samplerate", "44100", module});
  EXPECT_EQ(r.status, 0) << r.err;
  // At least a minute of 32-bit float stereo.
  EXPECT_GT(read_file(module + ".wav").size(), 60u * 44100u * 8u);
  std::filesystem::remove_all(std::filesystem::path(module).parent_path());
}

TEST(Programs, AnswerTheirCommandLines) {
  for (const char *program : {MODE13_ASSETS_BINARY, MODE13_PREVIEWS_BINARY}) {
    const testing_support::Result none = run({program});
    EXPECT_EQ(none.status, 2) << program;
    EXPECT_NE(none.err.find("usage: "), std::string::npos);
    EXPECT_EQ(run({program, "--bogus"}).status, 2);
    const testing_support::Result help = run({program, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("OUTDIR"), std::string::npos);
  }
  const testing_support::Result blocked = run({MODE13_ASSETS_BINARY, "/proc/version/data"});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.err.rfind("mode13-assets: ", 0), 0u) << blocked.err;
  EXPECT_EQ(blocked.err.find('\n'), blocked.err.size() - 1) << "one line";
}

TEST(Programs, PreviewsShowEverything) {
  const std::string dir = testing_support::make_temp_dir();
  const testing_support::Result r = run({MODE13_PREVIEWS_BINARY, dir});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char *name : {"pressent.png", "untitled.png", "nut.png", "griits.png", "flag.png", "piisi-cues.png"})
    EXPECT_TRUE(std::filesystem::exists(dir + "/" + name)) << name;
  if (on_path("sox")) {
    EXPECT_TRUE(std::filesystem::exists(dir + "/piisi-spectrogram.png"));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
