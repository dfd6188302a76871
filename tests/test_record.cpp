// Recording the show offline: frames, length, soundtrack, determinism, and files that are never half-made.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "recordings.h"
#include "s3m_maker.h"
#include "testkit.h"

namespace fs = std::filesystem;

// ffprobe's count of decoded video frames, and the container's duration in seconds.
static void probe(const std::string &file, long *frames, double *seconds) {
  // Decoded on as many threads as there are cores: the same frames, in a fraction of the time.
  auto r = run_program({"ffprobe", "-v", "error", "-threads", "0", "-count_frames", "-select_streams", "v:0",
                        "-show_entries", "stream=nb_read_frames:format=duration", "-of", "default=noprint_wrappers=1",
                        file});
  *frames = -1;
  *seconds = -1;
  for (const auto &line : lines_of(r.out)) {
    if (line.rfind("nb_read_frames=", 0) == 0) *frames = std::stol(line.substr(15));
    if (line.rfind("duration=", 0) == 0) *seconds = std::stod(line.substr(9));
  }
}

static bool leftovers(const std::string &dir, const std::string &name) {
  for (auto &e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(name) != std::string::npos) return true;
  return false;
}

// Under CTest each check is a process of its own: the recordings are made once, by this set-up test of the
// recording fixture, into the folder MODE13_RECORDING names, and the checks read them there.
TEST(RecordingFixture, RecordsEachFormOnce) {
  const char *dir = std::getenv("MODE13_RECORDING");
  if (!dir) GTEST_SKIP() << "CTest runs this as the recording fixture's set-up";
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  fs::remove_all(dir);
  ASSERT_TRUE(fs::create_directories(dir)) << dir;
  make_recordings(dir);
}

// The recordings made once for all the checks that only read them.
class Recording : public ::testing::Test {
 protected:
  static inline std::string dir, video, frames, trace;
  static inline run_result result, again;
  static void SetUpTestSuite() {
    dir = recordings_dir();
    video = dir + "/show.mkv";
    frames = dir + "/frames";
    trace = dir + "/trace";
    result = recorded_run("show");
    again = recorded_run("again");
  }
  void SetUp() override {
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_EQ(result.status, 0) << result.err;
  }
};

TEST_F(Recording, HasOneFrameAPaceAndTheHoldsLength) {
  EXPECT_EQ(result.err, "");  // no progress bar when standard error is not a terminal
  long n;
  double seconds;
  probe(video, &n, &seconds);
  EXPECT_EQ(n, 980 + 5 * 70);
  EXPECT_NEAR(seconds, 19.0, 1.0 / 70);
  auto sar = run_program({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                          "stream=width,height,sample_aspect_ratio", "-of", "csv=p=0", video});
  EXPECT_EQ(lines_of(sar.out).at(0), "320,200,5:6");
}

TEST_F(Recording, FramesEqualTheShownFrames) {
  std::vector<uint8_t> text = read_file(trace);
  auto lines = lines_of(std::string(text.begin(), text.end()));
  ASSERT_EQ(lines.size(), 984u);
  // Pictures, the first and last frames of scenes, and frames inside them.
  const int picked[] = {0, 1, 84, 150, 285, 400, 550, 700, 782, 900, 983};
  std::string select;
  std::vector<long> index;
  for (int line : picked) {
    std::istringstream s(lines[line]);
    std::string a, b, fb, pal;
    double ms;
    s >> a >> b >> fb >> pal >> ms;
    index.push_back(std::lround(ms * 70 / 1000));
    if (!select.empty()) select += '+';
    select += "eq(n\\,";
    select += std::to_string(index.back());
    select += ')';
  }
  std::string raw = make_temp_dir() + "/picked.rgb";
  auto r = run_program({"ffmpeg", "-v", "error", "-i", video, "-vf", "select=" + select, "-vsync", "0", "-f",
                        "rawvideo", "-pix_fmt", "rgb24", "-y", raw});
  ASSERT_EQ(r.status, 0) << r.err;
  auto decoded = read_file(raw);
  ASSERT_EQ(decoded.size(), std::size(picked) * 64000 * 3);
  for (size_t i = 0; i < std::size(picked); i++) {
    char name[32];
    std::snprintf(name, sizeof name, "/%05d.png", picked[i]);
    auto shown = read_png_rgb(frames + name);
    ASSERT_EQ(shown.size(), 64000u * 3);
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), decoded.begin() + long(i) * 192000))
        << "trace line " << picked[i] << ", video frame " << index[i];
  }
}

TEST_F(Recording, SoundtrackIsTheKitsRenderFromShowTimeZero) {
  std::string raw = make_temp_dir() + "/audio.f32";
  auto r = run_program({"ffmpeg", "-v", "error", "-i", video, "-map", "0:a", "-f", "f32le", "-y", raw});
  ASSERT_EQ(r.status, 0) << r.err;
  auto heard = read_floats(raw);
  EXPECT_NEAR(double(heard.size()) / 2, 19.0 * 44100, 44100.0 / 70);
  auto mixed = reference_render(make_test_module().bytes, 19 * 44100);
  size_t n = std::min(heard.size(), mixed.size());
  EXPECT_GT(correlation(heard.data(), mixed.data(), n), 0.99);
}

TEST_F(Recording, IsTheSameFileEveryTime) {
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(read_file(dir + "/again.mkv") == read_file(video));
}

// The .mp4 the recording checks share (its first picture is another, which the count and size do not see).
TEST_F(Recording, Mp4IsSharpScaledWithTheSameFrames) {
  run_result made = recorded_run("mp4");
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string mp4 = dir + "/mp4/show.mp4";
  long n;
  double seconds;
  probe(mp4, &n, &seconds);
  EXPECT_EQ(n, 1330);
  auto size = run_program({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                           "stream=width,height,codec_name", "-of", "csv=p=0", mp4});
  EXPECT_EQ(lines_of(size.out).at(0), "h264,1280,960");
}

TEST(RecordingForms, WavHoldsTheSoundtrackAsTheShowPlaysIt) {
  std::string dir = make_temp_dir();
  write_test_pictures(dir);
  write_test_module(dir);
  auto r = run_mode13({"--data", dir, "--wav", dir + "/show.wav"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto wav = read_file(dir + "/show.wav");
  ASSERT_GT(wav.size(), 58u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  uint16_t format, channels;
  uint32_t rate, data;
  std::memcpy(&format, &wav[20], 2);
  std::memcpy(&channels, &wav[22], 2);
  std::memcpy(&rate, &wav[24], 4);
  std::memcpy(&data, &wav[54], 4);
  EXPECT_EQ(format, 3);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(rate, 44100u);
  ASSERT_EQ(data, 19u * 44100 * 8);
  ASSERT_EQ(wav.size(), 58 + size_t(data));
  std::vector<float> heard(data / 4);
  std::memcpy(heard.data(), &wav[58], data);
  auto mixed = reference_render(make_test_module().bytes, 19 * 44100);
  EXPECT_GT(correlation(heard.data(), mixed.data(), heard.size()), 0.99);
}

TEST(RecordingForms, RefusedBeforeAnythingStarts) {
  std::string dir = make_temp_dir();
  write_test_pictures(dir);
  write_test_module(dir);
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> env;
    const char *said;
  } cases[] = {
      {{"--record", dir + "/show.avi"}, {}, ".mkv or .mp4"},
      {{"--record", dir + "/show.mkv"}, {"PATH=/nonexistent"}, "ffmpeg"},
      {{"--record", dir + "/no/such/folder/show.mkv"}, {}, "cannot write"},
      {{"--record-size", "100x100", "--record", dir + "/show.mp4"}, {}, "--record-size"},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args = {"--data", dir, "--trace", "-"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = run_mode13(args, "", c.env);
    EXPECT_EQ(r.status, 2) << c.said;
    EXPECT_EQ(r.out, "") << c.said;  // not one frame was shown
    auto err = lines_of(r.err);
    ASSERT_EQ(err.size(), 1u) << r.err;
    EXPECT_NE(err[0].find(c.said), std::string::npos) << err[0];
    EXPECT_FALSE(leftovers(dir, "show.")) << c.said;
  }
}

TEST(RecordingForms, InterruptedLeavesNoFile) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  std::string dir = make_temp_dir();
  write_test_pictures(dir);
  write_test_module(dir);
  std::string video = dir + "/show.mkv";
  live_run run({"--data", dir, "--record", video, "--trace", dir + "/trace"});
  // Halfway: once the trace has passed the second picture.
  ASSERT_TRUE(wait_until([&] { return run.trace_lines().size() >= 400 || run.exited(); }, std::chrono::seconds(60)));
  run.signal(SIGINT);
  ASSERT_TRUE(run.wait_exit(std::chrono::seconds(30)));
  EXPECT_FALSE(run.signalled()) << "killed by the signal, not ended by the show";
  EXPECT_EQ(run.status(), 130) << run.err();
  EXPECT_FALSE(fs::exists(video));
  EXPECT_FALSE(leftovers(dir, "show.mkv"));
}
