// mode13-assets and mode13-previews as programs: their command lines, the same bytes on every run,
// and files that other programs read.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_program.h"

namespace {

using testing_support::on_path;
using testing_support::read_file;
using testing_support::run;

const char *const kFiles[] = {"piisi.s3m", "pressent.tga", "untitled.tga", "nut.tga", "griits.tga"};

class Generated : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new std::string(testing_support::make_temp_dir());
    const testing_support::Result r = run({MODE13_ASSETS_BINARY, *dir_ + "/data"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*dir_);
    delete dir_;
  }
  static std::string file(const char *name) { return *dir_ + "/data/" + name; }
  static std::string *dir_;
};
std::string *Generated::dir_ = nullptr;

TEST_F(Generated, TwoRunsWriteTheSameBytes) {
  const testing_support::Result again = run({MODE13_ASSETS_BINARY, *dir_ + "/again"});
  ASSERT_EQ(again.status, 0) << again.err;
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
  const testing_support::Result r =
      run({"openmpt123", "--quiet", "--render", "--samplerate", "44100", file("piisi.s3m")});
  EXPECT_EQ(r.status, 0) << r.err;
  // At least a minute of 32-bit float stereo.
  EXPECT_GT(read_file(file("piisi.s3m") + ".wav").size(), 60u * 44100u * 8u);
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
