// Recording the show offline: frames, length, soundtrack, determinism, and files that are never half-made.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "player/parts.h"
#include "recordings.h"
#include "s3m_maker.h"
#include "testkit.h"

namespace fs = std::filesystem;

// The container's duration in seconds, and unless frames is null, ffprobe's count of decoded video frames.
static void probe(const std::string &file, long *frames, double *seconds) {
  std::vector<std::string> argv = {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries"};
  argv.insert(argv.end(), {"stream=nb_read_frames:format=duration", "-of", "default=noprint_wrappers=1", file});
  // Decoded on as many threads as there are cores: the same frames, in a fraction of the time.
  if (frames) argv.insert(argv.begin() + 1, {"-threads", "0", "-count_frames"});
  auto r = run_program(argv);
  if (frames) *frames = -1;
  *seconds = -1;
  for (const auto &line : lines_of(r.out)) {
    if (frames && line.rfind("nb_read_frames=", 0) == 0) *frames = std::stol(line.substr(15));
    if (line.rfind("duration=", 0) == 0) *seconds = std::stod(line.substr(9));
  }
}

// ffprobe's list of a file's chapters, a line each: "start,end,title", in seconds.
static run_result chapters_of(const std::string &file) {
  return run_program({"ffprobe", "-v", "error", "-show_entries", "chapter=start_time,end_time:chapter_tags=title",
                      "-of", "csv=p=0", file});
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

// The bytes of a frame of show.mkv as decoded once for these checks (show.rgb, recordings.h).
constexpr size_t FRAME_BYTES = 64000 * 3;

TEST_F(Recording, HasOneFrameAPaceAndTheHoldsLength) {
  EXPECT_EQ(result.err, "");  // no progress bar when standard error is not a terminal
  run_result decoded = recorded_run("decoded");
  ASSERT_EQ(decoded.status, 0) << decoded.err;
  EXPECT_EQ(fs::file_size(dir + "/show.rgb"), (980 + 5 * 70) * FRAME_BYTES) << "not one decoded frame a pace";
  double seconds;
  probe(video, nullptr, &seconds);
  EXPECT_NEAR(seconds, 19.0, 1.0 / 70);
  auto sar = run_program({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                          "stream=width,height,sample_aspect_ratio", "-of", "csv=p=0", video});
  EXPECT_EQ(lines_of(sar.out).at(0), "320,200,5:6");
}

TEST_F(Recording, FramesEqualTheShownFrames) {
  run_result decoded = recorded_run("decoded");
  ASSERT_EQ(decoded.status, 0) << decoded.err;
  std::vector<uint8_t> text = read_file(trace);
  auto lines = lines_of(std::string(text.begin(), text.end()));
  ASSERT_EQ(lines.size(), 984u);
  // Pictures, the first and last frames of scenes, and frames inside them.
  const int picked[] = {0, 1, 84, 150, 285, 400, 550, 700, 782, 900, 983};
  std::ifstream video_frames(dir + "/show.rgb", std::ios::binary);
  for (int line : picked) {
    double ms = parse_trace_line(lines[size_t(line)]).ms;
    long index = std::lround(ms * 70 / 1000);
    std::vector<uint8_t> frame(FRAME_BYTES);
    video_frames.seekg(std::streamoff(index) * std::streamoff(FRAME_BYTES));
    ASSERT_TRUE(video_frames.read(reinterpret_cast<char *>(frame.data()), std::streamsize(FRAME_BYTES)))
        << "no video frame " << index;
    char name[32];
    std::snprintf(name, sizeof name, "/%05d.png", line);
    auto shown = read_png_rgb(frames + name);
    ASSERT_EQ(shown.size(), FRAME_BYTES);
    EXPECT_TRUE(shown == frame) << "trace line " << line << ", video frame " << index;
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

// At a rate of its own, frame j of the video is the frame on the screen at j tenths of a second: the last
// one shown at or before then. The soundtrack stays as long as the show.
TEST_F(Recording, AtARateOfItsOwnEachFrameIsTheOneOnTheScreenAtItsTime) {
  run_result made = recorded_run("rate"), decoded = recorded_run("rate-decoded");
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_EQ(decoded.status, 0) << decoded.err;
  EXPECT_EQ(fs::file_size(dir + "/rate.rgb"), 190 * FRAME_BYTES) << "not 10 frames a second of 19 s";
  double seconds;
  probe(dir + "/rate.mkv", nullptr, &seconds);
  EXPECT_NEAR(seconds, 19.0, 0.1);
  std::vector<uint8_t> text = read_file(trace);
  auto lines = lines_of(std::string(text.begin(), text.end()));
  std::vector<double> shown_at;
  for (const auto &line : lines) shown_at.push_back(std::stod(line.substr(line.rfind(' ') + 1)));
  std::ifstream video_frames(dir + "/rate.rgb", std::ios::binary);
  // In holds, on the first frames of scenes and within them, where a tenth of a second is 7 frames of 70.
  for (int j : {0, 9, 10, 11, 25, 33, 40, 77, 100, 150, 189}) {
    size_t line = 0;
    while (line + 1 < shown_at.size() && shown_at[line + 1] <= j * 100.0 + 1e-6) line++;
    std::vector<uint8_t> frame(FRAME_BYTES);
    video_frames.seekg(std::streamoff(j) * std::streamoff(FRAME_BYTES));
    ASSERT_TRUE(video_frames.read(reinterpret_cast<char *>(frame.data()), std::streamsize(FRAME_BYTES))) << j;
    char name[32];
    std::snprintf(name, sizeof name, "/%05zu.png", line);
    EXPECT_TRUE(read_png_rgb(frames + name) == frame) << "video frame " << j << ", trace line " << line;
  }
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

// Every player lists a file's chapters: both kinds carry the ten parts, named and timed as the show has them.
TEST_F(Recording, ChaptersAreTheParts) {
  const show_parts parts = parts_at(70);
  for (const std::string &file : {video, dir + "/mp4/show.mp4"}) {
    SCOPED_TRACE(file);
    auto r = chapters_of(file);
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), size_t(PART_COUNT)) << r.out;
    for (int i = 0; i < PART_COUNT; i++) {
      std::istringstream s(lines[size_t(i)]);
      std::string start, end, title;
      std::getline(s, start, ',');
      std::getline(s, end, ',');
      std::getline(s, title);
      EXPECT_EQ(title, parts.part[i].name);
      EXPECT_NEAR(std::stod(start) * 1000, parts.part[i].start_ms, 1000.0 / 70) << title;
      double next = i + 1 < PART_COUNT ? parts.part[i + 1].start_ms : parts.end_ms;
      EXPECT_NEAR(std::stod(end) * 1000, next, 1000.0 / 70) << title;
    }
  }
}

// A recording from a moment is the whole recording from the frame that holds it: the same frames and, the
// soundtrack lossless, the same samples, bit for bit; its chapters are the parts from there.
TEST_F(Recording, FromAMomentIsTheWholeOneFromThatFrame) {
  run_result made = recorded_run("start");
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string start = dir + "/start.mkv", scratch = make_temp_dir();
  const long first = 210;  // 3.01 s lies in frame 210, which begins at 3.000 s
  auto r = run_program({"ffmpeg", "-v", "error", "-threads", "0", "-i", start, "-map", "0:v", "-vsync", "0", "-f",
                        "rawvideo", "-pix_fmt", "rgb24", "-y", scratch + "/start.rgb"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<uint8_t> whole = read_file(dir + "/show.rgb"), part = read_file(scratch + "/start.rgb");
  ASSERT_EQ(part.size(), whole.size() - size_t(first) * FRAME_BYTES);
  EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin() + first * long(FRAME_BYTES)));
  for (const auto &[name, file] : {std::pair{"show", video}, std::pair{"start", start}}) {
    r = run_program({"ffmpeg", "-v", "error", "-i", file, "-map", "0:a", "-f", "f32le", "-y", scratch + "/" + name});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::vector<uint8_t> heard = read_file(scratch + "/show"), heard_from = read_file(scratch + "/start");
  const size_t skipped = size_t(first) * 630 * 8;  // 630 stereo floats a frame
  ASSERT_EQ(heard_from.size(), heard.size() - skipped);
  EXPECT_TRUE(std::equal(heard_from.begin(), heard_from.end(), heard.begin() + long(skipped)));
  r = chapters_of(start);
  auto chapters = lines_of(r.out);
  ASSERT_EQ(chapters.size(), 8u) << r.out;
  EXPECT_EQ(chapters.front(), "0.000000,2.057143,wave_plaid");
  EXPECT_EQ(chapters.back(), "15.000000,16.000000,griits");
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

// `--wav -` is the same WAV on standard output, as a stream: its sizes say "to the end", since a pipe cannot
// be gone back in to write them, and every sample after the header is the file's.
TEST(RecordingForms, WavOnStandardOutputIsTheSameSoundAsAStream) {
  std::string dir = make_temp_dir();
  write_test_pictures(dir);
  write_test_module(dir);
  auto file = run_mode13({"--data", dir, "--wav", dir + "/show.wav"});
  ASSERT_EQ(file.status, 0) << file.err;
  auto piped = run_program({"sh", "-c", "\"$0\" --data \"$1\" --wav - | cat", MODE13_BINARY, dir});
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.err, "");
  auto wav = read_file(dir + "/show.wav");
  std::vector<uint8_t> streamed(piped.out.begin(), piped.out.end());
  ASSERT_EQ(streamed.size(), wav.size());
  EXPECT_TRUE(std::equal(wav.begin() + 58, wav.end(), streamed.begin() + 58)) << "the samples differ";
  uint32_t riff, fact, data;
  std::memcpy(&riff, &streamed[4], 4);
  std::memcpy(&fact, &streamed[46], 4);
  std::memcpy(&data, &streamed[54], 4);
  EXPECT_EQ(riff, 0xFFFFFFFFu);
  EXPECT_EQ(fact, 0u);
  EXPECT_EQ(data, 0xFFFFFFFFu);
  EXPECT_FALSE(leftovers(dir, "show.wav.")) << "a temporary file for standard output";
}

// A recording of a show whose picture is missing is made whole, but it is not the show's: status 4, and the
// picture said once.
TEST(RecordingForms, OfABrokenShowEndsWith4) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  std::string dir = make_temp_dir();
  write_test_pictures(dir);
  write_test_module(dir);
  fs::remove(dir + "/nut.tga");
  auto r = run_mode13({"--data", dir, "--record", dir + "/show.mkv"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "mode13: cannot open nut.tga: No such file or directory\n");
  EXPECT_TRUE(fs::exists(dir + "/show.mkv"));
}
