// The recorder's parts that need no encoder running: ffmpeg's command line, the WAV layout, and the
// temporary file that becomes the recording only once it is complete.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "rec_chapters.h"
#include "rec_ffmpeg_args.h"
#include "rec_pending.h"
#include "rec_wav.h"
#include "testkit.h"

namespace fs = std::filesystem;

// The arguments that follow each occurrence of flag, in order.
static std::vector<std::string> values_of(const std::vector<std::string> &args, const std::string &flag) {
  std::vector<std::string> v;
  for (size_t i = 0; i + 1 < args.size(); i++)
    if (args[i] == flag) v.push_back(args[i + 1]);
  return v;
}
static std::string after(const std::vector<std::string> &args, const std::string &flag) {
  auto v = values_of(args, flag);
  return v.empty() ? "" : v.front();
}

static std::vector<std::string> args_for(bool mp4, int w, int h, double fps, const std::string &out) {
  record_settings s = {nullptr, nullptr, fps, w, h, 0, 0, fps};
  return ffmpeg_arguments(&s, mp4, out);
}

TEST(RecFfmpegArgs, FiltersFramerateAndCodecFollowTheSettings) {
  struct form_case {
    bool mp4;
    int w, h;
    double fps;
    const char *filter, *codec, *framerate, *input_format, *input_size;
  };
  // An .mp4's frames come scaled and in YUV (rec_yuv.h), at the frame size; an .mkv's as the show's RGB.
  const form_case cases[] = {
      {false, 1280, 960, 70, "setsar=5/6", "ffv1", "70", "bgr0", "320x200"},
      {true, 1280, 960, 70, "setsar=1", "libx264", "70", "yuv420p", "1280x960"},
      {true, 1920, 1080, 59.94, "setsar=1", "libx264", "59.94", "yuv420p", "1920x1080"},
      {false, 644, 490, 70.0863, "setsar=5/6", "ffv1", "70.0863", "bgr0", "320x200"},
  };
  for (const form_case &c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.mp4 ? " mp4" : " mkv"));
    auto a = args_for(c.mp4, c.w, c.h, c.fps, "out");
    EXPECT_EQ(a.front(), "ffmpeg");
    EXPECT_EQ(after(a, "-vf"), c.filter);
    EXPECT_EQ(after(a, "-pix_fmt"), c.input_format);
    EXPECT_EQ(after(a, "-s"), c.input_size);
    EXPECT_EQ(after(a, "-c:v"), c.codec);
    EXPECT_EQ(after(a, "-framerate"), c.framerate);
    // The output's container is named, never guessed: the file ffmpeg writes has a temporary name.
    EXPECT_EQ(values_of(a, "-f"),
              (std::vector<std::string>{"rawvideo", "f32le", "ffmetadata", c.mp4 ? "mp4" : "matroska"}));
    EXPECT_EQ(after(a, "-ar"), "44100");
    EXPECT_EQ(a.back(), "out");
  }
}

// Players take an untagged .mp4 for BT.601 or BT.709 as they guess from its size; the tags settle it. The
// .mkv is RGB, its bytes the show's frames, and says the same primaries and transfer.
TEST(RecFfmpegArgs, Mp4IsTaggedBt709AndMkvIsTaggedRgbWithItsPrimaries) {
  auto mp4 = args_for(true, 1280, 960, 70, "out");
  EXPECT_EQ(after(mp4, "-color_primaries"), "bt709");
  EXPECT_EQ(after(mp4, "-color_trc"), "bt709");
  EXPECT_EQ(after(mp4, "-colorspace"), "bt709");
  EXPECT_EQ(after(mp4, "-color_range"), "tv");
  auto mkv = args_for(false, 1280, 960, 70, "out");
  EXPECT_EQ(values_of(mp4, "-pix_fmt"), (std::vector<std::string>{"yuv420p", "yuv420p"}));
  EXPECT_EQ(values_of(mkv, "-pix_fmt"), (std::vector<std::string>{"bgr0", "bgr0"}));
  EXPECT_EQ(after(mkv, "-color_primaries"), "bt709");
  EXPECT_EQ(after(mkv, "-color_trc"), "bt709");
  EXPECT_EQ(after(mkv, "-colorspace"), "rgb");
  EXPECT_EQ(after(mkv, "-color_range"), "pc");
}

TEST(RecFfmpegArgs, InputsAreThePipesTheEncoderIsGiven) {
  for (bool mp4 : {false, true}) {
    auto a = args_for(mp4, 1280, 960, 70, "out");
    EXPECT_EQ(values_of(a, "-i"), (std::vector<std::string>{"pipe:0", "pipe:3", "pipe:4"}));
    // The chapters, and their titles with them, from the third.
    EXPECT_EQ(after(a, "-map_chapters"), "2");
    EXPECT_EQ(after(a, "-map_metadata"), "2");
  }
}

TEST(RecFfmpegArgs, FileNameIsOneArgumentWhateverItHolds) {
  for (bool mp4 : {false, true}) {
    const size_t plain = args_for(mp4, 1280, 960, 70, "out").size();
    for (const char *name : {"my show.mkv", "-y.mkv", "a;rm -rf b.mkv", "$(echo x) `y`.mp4", "'q\"uote.mkv"}) {
      auto a = args_for(mp4, 1280, 960, 70, name);
      EXPECT_EQ(a.size(), plain) << name;
      EXPECT_EQ(a.back(), name);
    }
  }
}

// A recording that begins at a moment of the show has the parts from there: what ended before it is left
// out, the part under way begins the file.
TEST(RecChapters, FromAMomentLeaveOutWhatEnded) {
  show_parts parts = parts_at(70);
  std::string whole = chapters_metadata(parts, 0);
  EXPECT_EQ(whole.rfind(";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000000\nSTART=0\nEND=1000000\ntitle=pressent\n", 0), 0u)
      << whole;
  EXPECT_NE(whole.find("START=15142857\nEND=18000000\ntitle=rotozoom\n"), std::string::npos) << whole;
  EXPECT_NE(whole.find("START=18000000\nEND=19000000\ntitle=griits\n"), std::string::npos) << whole;
  std::string later = chapters_metadata(parts, 3000);
  EXPECT_EQ(later.rfind(";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000000\nSTART=0\nEND=2057143\ntitle=wave_plaid\n", 0), 0u)
      << later;
  EXPECT_EQ(later.find("grey_tunnel"), std::string::npos);
  EXPECT_NE(later.find("START=15000000\nEND=16000000\ntitle=griits\n"), std::string::npos) << later;
  // From a part's first moment, that part is the first chapter.
  std::string at_part = chapters_metadata(parts, parts.part[8].start_ms);
  EXPECT_NE(at_part.find("START=0\nEND=2857143\ntitle=rotozoom\n"), std::string::npos) << at_part;
  EXPECT_EQ(at_part.find("title=nut"), std::string::npos) << at_part;
}

static uint32_t u32_at(const std::vector<uint8_t> &b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
static uint16_t u16_at(const std::vector<uint8_t> &b, size_t at) {
  uint16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

TEST(RecWav, HeaderDescribesTheSamplesWritten) {
  const std::string dir = make_temp_dir();
  for (size_t n : {size_t(0), size_t(3), size_t(5000)}) {
    SCOPED_TRACE(n);
    std::vector<float> samples(2 * n);
    for (size_t i = 0; i < samples.size(); i++) samples[i] = float(i) * 0.25f - 1.0f;
    std::string path = dir + "/s" + std::to_string(n) + ".wav";
    FILE *f = wav_create(path.c_str());
    ASSERT_NE(f, nullptr);
    // Written in two runs, as the recorder does in blocks.
    wav_write(f, samples.data(), n / 2);
    wav_write(f, samples.data() + 2 * (n / 2), n - n / 2);
    ASSERT_TRUE(wav_finish(f, int64_t(n)));

    auto b = read_file(path);
    const size_t header = 58;
    ASSERT_EQ(b.size(), header + 8 * n);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size is the file's length less its first 8 bytes: the fmt chunk's extension size field and
    // the fact chunk are counted too.
    EXPECT_EQ(u32_at(b, 4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32_at(b, 16), 18u);
    EXPECT_EQ(u16_at(b, 20), 3);  // IEEE float
    EXPECT_EQ(u16_at(b, 22), 2);
    EXPECT_EQ(u32_at(b, 24), 44100u);
    EXPECT_EQ(u32_at(b, 28), 44100u * 8);
    EXPECT_EQ(u16_at(b, 32), 8);
    EXPECT_EQ(u16_at(b, 34), 32);
    EXPECT_EQ(u16_at(b, 36), 0);
    EXPECT_EQ(std::string(b.begin() + 38, b.begin() + 42), "fact");
    EXPECT_EQ(u32_at(b, 42), 4u);
    EXPECT_EQ(u32_at(b, 46), uint32_t(n));
    EXPECT_EQ(std::string(b.begin() + 50, b.begin() + 54), "data");
    EXPECT_EQ(u32_at(b, 54), uint32_t(8 * n));
    if (n > 0) {
      EXPECT_EQ(std::memcmp(b.data() + header, samples.data(), 8 * n), 0);
    }
  }
  EXPECT_EQ(wav_create((dir + "/missing/s.wav").c_str()), nullptr);
}

// Runs the test with a known umask and, if asked, from inside a folder of its own, restoring both after.
class RecPending : public ::testing::Test {
 protected:
  std::string dir, old_cwd;
  mode_t old_mask = 0;
  void SetUp() override {
    dir = make_temp_dir();
    old_cwd = fs::current_path().string();
    old_mask = umask(027);
  }
  void TearDown() override {
    umask(old_mask);
    fs::current_path(old_cwd);
  }
  static bool exists(const std::string &p) { return access(p.c_str(), F_OK) == 0; }
};

TEST_F(RecPending, TemporaryBesideTheTargetUntilKeptOrDropped) {
  struct pending_case {
    bool relative, keep;
  };
  for (pending_case c : {pending_case{false, true}, {false, false}, {true, true}, {true, false}}) {
    SCOPED_TRACE(std::string(c.relative ? "relative" : "in a folder") + (c.keep ? ", kept" : ", dropped"));
    std::string final_path = c.relative ? "show.mkv" : dir + "/show.mkv";
    if (c.relative) fs::current_path(dir);
    pending_file f;
    ASSERT_TRUE(make_pending(final_path.c_str(), &f));
    EXPECT_EQ(f.final_path, final_path);
    // Hidden, in the same folder, so that the rename at the end stays on one file system.
    std::string folder = c.relative ? "./" : dir + "/";
    EXPECT_EQ(f.temp_path.rfind(folder + ".show.mkv.", 0), 0u) << f.temp_path;
    struct stat st;
    ASSERT_EQ(stat(f.temp_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // as any new file under the umask, not mkstemp's private 0600
    EXPECT_FALSE(exists(final_path));
    write_file(f.temp_path, {1, 2, 3});
    std::string temp = f.temp_path;
    if (c.keep) {
      EXPECT_TRUE(keep_pending(&f));
      EXPECT_EQ(read_file(final_path), (std::vector<uint8_t>{1, 2, 3}));
    } else {
      drop_pending(&f);
      EXPECT_FALSE(exists(final_path));
    }
    EXPECT_FALSE(exists(temp));
    EXPECT_EQ(f.temp_path, "");
    EXPECT_TRUE(keep_pending(&f));  // nothing left to keep or drop
    drop_pending(&f);
    std::error_code ec;
    fs::remove(dir + "/show.mkv", ec);
    fs::current_path(old_cwd);
  }
}

TEST_F(RecPending, FailuresSayWhichFileAndLeaveNothing) {
  pending_file f;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(make_pending((dir + "/missing/show.mkv").c_str(), &f));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "mode13: cannot write " + dir + "/missing/show.mkv: No such file or directory\n");

  // The final name is taken by a folder that is not empty: the rename fails and the temporary goes.
  fs::create_directories(dir + "/taken.mkv/inside");
  ASSERT_TRUE(make_pending((dir + "/taken.mkv").c_str(), &f));
  std::string temp = f.temp_path;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(keep_pending(&f));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("mode13: cannot write " + dir + "/taken.mkv: ", 0), 0u) << err;
  EXPECT_FALSE(exists(temp));
  EXPECT_EQ(f.temp_path, "");
}
