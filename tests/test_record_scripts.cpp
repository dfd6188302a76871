// Recordings a script can trust: a complete one says so with status 0, and the .mp4 shows the palette's
// colours in any player that follows its colour tags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "recordings.h"
#include "testkit.h"

namespace fs = std::filesystem;

namespace {

// The worst channel difference between a shown frame and a decoded video frame (width x height RGB, the
// picture scaled to it whole) at the centres of the frame's areas of one colour of 8x8 pixels or more.
struct colour_check {
  int areas = 0, worst = 0;
};
colour_check compare_flat_areas(const png_frame &shown, const uint8_t *decoded, int width, int height) {
  colour_check result;
  auto rgb = [&](int x, int y) { return shown.palette[shown.indices[size_t(y) * 320 + size_t(x)]]; };
  for (int y0 = 0; y0 + 8 <= 200; y0 += 4)
    for (int x0 = 0; x0 + 8 <= 320; x0 += 4) {
      const uint8_t *c = rgb(x0, y0);
      bool flat = true;
      for (int y = y0; y < y0 + 8 && flat; y++)
        for (int x = x0; x < x0 + 8 && flat; x++) flat = std::equal(c, c + 3, rgb(x, y));
      if (!flat) continue;
      // The area's centre is the corner shared by its four middle pixels.
      int dx = int(std::lround((x0 + 4) * double(width) / 320)), dy = int(std::lround((y0 + 4) * double(height) / 200));
      const uint8_t *d = decoded + (size_t(dy) * size_t(width) + size_t(dx)) * 3;
      for (int k = 0; k < 3; k++) result.worst = std::max(result.worst, std::abs(int(d[k]) - int(c[k])));
      result.areas++;
    }
  return result;
}

// The .mp4 and .wav of the show whose first picture is the saturated blocks, made once for the recording
// checks (recordings.h), at the default size.
TEST(ScriptRecording, CompleteTaggedAndTrueToThePalette) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const std::string dir = recordings_dir() + "/mp4";
  run_result result = recorded_run("mp4");

  // Complete: status 0, both files there, the WAV as long as the show.
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_GT(fs::file_size(dir + "/show.mp4"), 0u);
  EXPECT_EQ(fs::file_size(dir + "/show.wav"), 58u + 19u * 44100 * 8);

  // Tagged: what a player reads to choose the matrix.
  auto probe = run_program({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                            "stream=pix_fmt,color_range,color_space,color_transfer,color_primaries", "-of",
                            "default=noprint_wrappers=1", dir + "/show.mp4"});
  ASSERT_EQ(probe.status, 0) << probe.err;
  auto tags = lines_of(probe.out);
  std::sort(tags.begin(), tags.end());
  EXPECT_EQ(tags, (std::vector<std::string>{"color_primaries=bt709", "color_range=tv", "color_space=bt709",
                                            "color_transfer=bt709", "pix_fmt=yuv420p"}));

  // True to the palette, decoded by ffmpeg to RGB with the file's own tags as a player that follows them.
  auto trace = read_file(dir + "/trace");
  auto lines = lines_of(std::string(trace.begin(), trace.end()));
  ASSERT_EQ(lines.size(), 984u);
  // The first picture's hold, halfway through; and a plasma frame under the flag. The plasma is a gradient
  // everywhere but in its black: a frame early in the scene has the most of that.
  auto first_line_of = [&](const std::string &scene) {
    for (size_t i = 0; i < lines.size(); i++)
      if (lines[i].rfind(scene + " ", 0) == 0) return i;
    return lines.size();
  };
  const struct {
    const char *what;
    size_t line;
    long offset;  // video frames after the frame of that trace line
  } picked[] = {{"picture hold", 0, 35}, {"flag plasma", first_line_of("flag_plasma") + 10, 0}};
  std::string select;
  std::vector<long> video_frame;
  for (const auto &p : picked) {
    ASSERT_LT(p.line, lines.size()) << p.what;
    double ms = parse_trace_line(lines[p.line]).ms;
    video_frame.push_back(std::lround(ms * 70 / 1000) + p.offset);
    if (!select.empty()) select += '+';
    select += "eq(n\\," + std::to_string(video_frame.back()) + ")";
  }
  const std::string raw = make_temp_dir() + "/picked.rgb";
  // Exact rounding in the conversion back to RGB, as a player's shader does it: ffmpeg's fast path alone is
  // up to 3 levels off at saturated colours, whatever the file holds. Decoding stops at the last frame picked.
  auto r = run_program({"ffmpeg", "-v", "error", "-i", dir + "/show.mp4", "-vf", "select=" + select, "-vsync", "0",
                        "-frames:v", std::to_string(std::size(picked)), "-sws_flags", "accurate_rnd+full_chroma_int",
                        "-f", "rawvideo", "-pix_fmt", "rgb24", "-y", raw});
  ASSERT_EQ(r.status, 0) << r.err;
  auto decoded = read_file(raw);
  const int width = 1280, height = 960;
  const size_t frame_bytes = size_t(width) * height * 3;
  ASSERT_EQ(decoded.size(), std::size(picked) * frame_bytes);
  for (size_t i = 0; i < std::size(picked); i++) {
    png_frame shown;
    char name[32];
    std::snprintf(name, sizeof name, "/frames/%05zu.png", picked[i].line);
    ASSERT_TRUE(read_frame(dir + name, &shown)) << name;
    colour_check c = compare_flat_areas(shown, decoded.data() + i * frame_bytes, width, height);
    std::printf("%s (video frame %ld): %d areas of one colour, worst difference %d levels\n", picked[i].what,
                video_frame[i], c.areas, c.worst);
    EXPECT_GE(c.areas, 50) << picked[i].what;
    EXPECT_LE(c.worst, 3) << picked[i].what;
  }
}

}  // namespace
