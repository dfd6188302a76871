// The recorder's parts that need no encoder running: ffmpeg's command line, the WAV layout, and the
// temporary file that becomes the recording only once it is complete.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "player/parts.h"
#include "record/chapters.h"
#include "record/encoder.h"
#include "record/ffmpeg_args.h"
#include "record/pending.h"
#include "record/wav.h"
#include "record/yuv.h"
#include "testkit.h"
#include "vga.h"

namespace fs = std::filesystem;

// The arguments that follow each occurrence of flag, in order.
static std::vector<std::string> values_of(const std::vector<std::string> &args, const std::string &flag) {
  std::vector<std::string> v;
  for (size_t i = 0; i + 1 < args.size(); i++)
    if (args[i] == flag) v.push_back(args[i + 1]);
  return v;
}
static std::vector<std::string> args_for(bool mp4, int w, int h, double fps, const std::string &out) {
  return ffmpeg_arguments({mp4, fps, w, h}, out);
}

// What ffmpeg makes of the arguments: a few frames of a known picture and a little sound encoded through the
// encoder's pipes, each frame as the recorder sends it (an .mkv's the show's 320x200 as bgr0, an .mp4's
// scaled and in YUV by record/yuv.h), the file read back with ffprobe and decoded.
struct made_file {
  std::map<std::string, std::string> video, audio;  // ffprobe's stream entries
  std::vector<uint8_t> rgb;                          // the first frame decoded, 8-bit RGB
};

static made_file make_with(const ffmpeg_form &form, const std::string &out, const std::vector<uint8_t> &pixels,
                           const std::vector<uint8_t> &dac) {
  made_file m;
  std::vector<uint8_t> frame;
  if (form.mp4) {
    yuv_plan plan = yuv_plan_for(form.width, form.height);
    frame.resize(yuv_frame_bytes(plan));
    yuv_frame(plan, pixels.data(), dac.data(), frame.data());
  } else {
    for (uint8_t i : pixels)
      frame.insert(frame.end(), {dac_to_8bit(dac[3 * i + 2]), dac_to_8bit(dac[3 * i + 1]), dac_to_8bit(dac[3 * i]), 0});
  }
  EXPECT_TRUE(encoder_start(ffmpeg_arguments(form, out), frame.size() * 4, chapters_metadata(parts_at(70), 0)));
  std::vector<float> sound(2 * 4410, 0.25f);
  for (int i = 0; i < 3; i++) {
    encoder_send_audio(sound.data(), sound.size() * sizeof(float));
    EXPECT_TRUE(encoder_send_video(frame.data(), frame.size()));
  }
  EXPECT_TRUE(encoder_finish(true)) << encoder_complaint();
  for (const char *stream : {"v:0", "a:0"}) {
    run_result r = run_program({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", "stream",
                                "-of", "default=noprint_wrappers=1", out});
    for (const std::string &line : lines_of(r.out)) {
      size_t eq = line.find('=');
      if (eq != std::string::npos) (stream[0] == 'v' ? m.video : m.audio)[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  run_result r = run_program({"ffmpeg", "-v", "error", "-i", out, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
                              "rgb24", "-"});
  m.rgb.assign(r.out.begin(), r.out.end());
  return m;
}

TEST(RecFfmpegArgs, TheFileIsTheFormAskedFor) {
  if (!on_path("ffmpeg") || !on_path("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  struct form_case {
    ffmpeg_form form;
    const char *codec, *rate;
    int pic_x, pic_y, pic_w, pic_h;  // where the 4:3 picture lies in an .mp4's frame
  };
  const form_case cases[] = {
      {{false, 70, 1280, 960}, "ffv1", "70/1", 0, 0, 320, 200},
      {{true, 70, 1280, 960}, "h264", "70/1", 0, 0, 1280, 960},
      // Wider than 4:3: black at the sides.
      {{true, 60, 1920, 1080}, "h264", "60/1", 240, 0, 1440, 1080},
      // The 4:3 picture of 644 is 483 high: made even, then centred.
      {{true, 59.94, 644, 490}, "h264", "2997/50", 0, 4, 644, 482},
      // Too small for a whole multiple: the picture at its 4:3 width, narrower than the frame.
      {{true, 70.0863, 320, 200}, "h264", "700863/10000", 27, 0, 266, 200},
  };
  // A grey picture (DAC 25: 101 on 8 bits) with a white square in the middle of its left half: where it
  // lands shows the scaling.
  std::vector<uint8_t> pixels(320 * 200, 1), dac(768, 0);
  for (int c = 0; c < 3; c++) {
    dac[3 + c] = 25;
    dac[6 + c] = 63;
  }
  for (int y = 90; y < 110; y++)
    for (int x = 70; x < 90; x++) pixels[size_t(y * 320 + x)] = 2;
  std::vector<uint8_t> rgb;  // the picture as an .mkv holds it
  for (uint8_t i : pixels) rgb.insert(rgb.end(), 3, i == 2 ? 255 : 101);
  const std::string dir = make_temp_dir();
  for (const form_case &c : cases) {
    const ffmpeg_form &f = c.form;
    SCOPED_TRACE(std::to_string(f.width) + "x" + std::to_string(f.height) + (f.mp4 ? " mp4" : " mkv"));
    made_file m = make_with(f, dir + (f.mp4 ? "/out.mp4" : "/out.mkv"), pixels, dac);
    const int w = f.mp4 ? f.width : 320, h = f.mp4 ? f.height : 200;
    EXPECT_EQ(m.video["codec_name"], c.codec);
    EXPECT_EQ(m.video["width"], std::to_string(w));
    EXPECT_EQ(m.video["height"], std::to_string(h));
    EXPECT_EQ(m.video["r_frame_rate"], c.rate);
    EXPECT_EQ(m.audio["sample_rate"], "44100");
    EXPECT_EQ(m.audio["channels"], "2");
    ASSERT_EQ(m.rgb.size(), size_t(w) * h * 3);
    auto at = [&](int x, int y) { return int(m.rgb[(size_t(y) * w + x) * 3 + 1]); };  // green, as the eye weighs most
    if (!f.mp4) {
      // Lossless, RGB, shown at 4:3 as a VGA monitor showed it.
      EXPECT_EQ(m.rgb, rgb);
      EXPECT_EQ(m.video["pix_fmt"], "bgr0");
      EXPECT_EQ(m.video["sample_aspect_ratio"], "5:6");
      EXPECT_EQ(m.video["color_space"], "gbr");  // RGB itself, at full range, with the .mp4's primaries
      EXPECT_EQ(m.video["color_primaries"], "bt709");
      EXPECT_EQ(m.video["color_range"], "pc");
      EXPECT_EQ(m.audio["codec_name"], "flac");
      continue;
    }
    // Tagged as what it is: players assume BT.709 for HD sizes and showed an untagged BT.601 one too saturated.
    EXPECT_EQ(m.video["pix_fmt"], "yuv420p");
    EXPECT_EQ(m.video["color_space"], "bt709");
    EXPECT_EQ(m.video["color_primaries"], "bt709");
    EXPECT_EQ(m.video["color_transfer"], "bt709");
    EXPECT_EQ(m.video["color_range"], "tv");
    EXPECT_EQ(m.audio["codec_name"], "aac");
    // The picture where the form puts it, black around it, the square scaled with it.
    auto px = [&](double sx) { return c.pic_x + int(sx * c.pic_w / 320); };
    auto py = [&](double sy) { return c.pic_y + int(sy * c.pic_h / 200); };
    EXPECT_NEAR(at(px(160), py(20)), 101, 6) << "the picture";
    EXPECT_NEAR(at(px(80), py(100)), 255, 6) << "the square";
    EXPECT_NEAR(at(px(60), py(100)), 101, 6) << "beside the square";
    if (c.pic_x > 1) {
      EXPECT_LE(at(c.pic_x / 2, h / 2), 20) << "the bar on the left";
      EXPECT_LE(at(w - 1 - c.pic_x / 2, h / 2), 20) << "the bar on the right";
    }
    if (c.pic_y > 1) {
      EXPECT_LE(at(w / 2, c.pic_y / 2), 20) << "the bar at the top";
    }
  }
}

TEST(RecFfmpegArgs, InputsAreThePipesTheEncoderIsGiven) {
  for (bool mp4 : {false, true}) {
    auto a = args_for(mp4, 1280, 960, 70, "out");
    EXPECT_EQ(values_of(a, "-i"), (std::vector<std::string>{"pipe:0", "pipe:3", "pipe:4"}));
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
