// --start: the show begins at a moment, in every mode, with the frames an unbroken run shows from there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "testkit.h"

namespace {

const std::vector<trace_line> &unbroken(void) {
  static std::vector<trace_line> t = [] {
    run_result r;
    std::vector<trace_line> trace = headless_trace({}, &r);
    EXPECT_EQ(r.err, "");
    return trace;
  }();
  return t;
}

size_t index_of(const std::string &label) {
  for (size_t i = 0; i < unbroken().size(); i++)
    if (unbroken()[i].label == label) return i;
  ADD_FAILURE() << "no " << label << " in the unbroken run";
  return 0;
}

}  // namespace

// The first frame is the one an unbroken run shows at that moment, stamped with it; from the next on, every
// line is the unbroken run's, to the millisecond: a start on a frame, between two, inside a picture's hold.
TEST(Start, HeadlessBeginsWithTheFrameOfThatMomentAndGoesOnAsAnUnbrokenRun) {
  struct start_case {
    const char *when, *first, *stamp;
  };
  const start_case cases[] = {
      {"rotozoom", "rotozoom 0", "15142.857"},
      {"3", "wave_plaid 56", "3000.000"},
      {"0:03.5", "wave_plaid 91", "3500.000"},
      {"3.01", "wave_plaid 56", "3010.000"},
      {"0.5", "picture pressent.tga", "500.000"},
      {"6", "picture untitled.tga", "6000.000"},  // in the pause after the picture's own hold
      {"18.999", "picture griits.tga", "18999.000"},
  };
  for (const start_case &c : cases) {
    SCOPED_TRACE(c.when);
    run_result r;
    std::vector<trace_line> t = headless_trace({"--start", c.when}, &r);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t[0].label, c.first);
    EXPECT_EQ(t[0].ms_text, c.stamp);
    size_t from = index_of(c.first);
    EXPECT_EQ(t[0].sums, unbroken()[from].sums);
    ASSERT_EQ(t.size(), unbroken().size() - from);
    for (size_t i = 1; i < t.size(); i++) {
      const trace_line &u = unbroken()[from + i];
      ASSERT_EQ(t[i].label + " " + t[i].sums + " " + t[i].ms_text, u.label + " " + u.sums + " " + u.ms_text)
          << "line " << i;
    }
  }
}

// The frames written are the frames traced: the first is the unbroken run's frame of that moment.
TEST(Start, FramesBeginWithThatFrame) {
  std::string all = make_temp_dir(), from = make_temp_dir();
  ASSERT_EQ(run_mode13({"--headless", "--data", show_data_dir(), "--frames", all}).status, 1);
  ASSERT_EQ(run_mode13({"--headless", "--data", show_data_dir(), "--frames", from, "--start", "wave_plaid"}).status, 1);
  char name[32];
  std::snprintf(name, sizeof name, "/%05zu.png", index_of("wave_plaid 0"));
  EXPECT_TRUE(read_file(from + "/00000.png") == read_file(all + name));
  EXPECT_TRUE(read_file(from + "/00001.png") != read_file(from + "/00000.png"));
}

// The soundtrack of a --wav from a moment is the whole show's from the first sample of that moment's frame,
// sample for sample: the music is where an unbroken run has it.
TEST(Start, WavIsTheWholeShowsFromThatFrame) {
  std::string dir = make_temp_dir();
  ASSERT_EQ(run_mode13({"--data", show_data_dir(), "--wav", dir + "/all.wav"}).status, 0);
  ASSERT_EQ(run_mode13({"--data", show_data_dir(), "--wav", dir + "/from.wav", "--start", "3.01"}).status, 0);
  std::vector<uint8_t> all = read_file(dir + "/all.wav"), from = read_file(dir + "/from.wav");
  const size_t header = 58, first = 210 * 630 * 8;  // frame 210 (3.000 s) of 70 a second, 630 stereo floats each
  ASSERT_EQ(from.size(), all.size() - first);
  EXPECT_TRUE(std::equal(from.begin() + header, from.end(), all.begin() + header + first));
  // Its header counts the samples it holds, not the whole show's.
  uint32_t data_bytes = 0;
  std::memcpy(&data_bytes, from.data() + header - 4, 4);
  EXPECT_EQ(data_bytes, from.size() - header);
}

// On the real clock's schedule a frame's due time, a sum of frame periods, can lie a hair past the moment it
// stands for: 4.7 s is wave_plaid 175, due at 4700.000000000003, not the frame before it. (Unpaced, the rest
// of the show takes its four seconds of picture holds.)
TEST(Start, AMomentOnAFramesTimeIsThatFrameOnTheRealClockToo) {
  std::string path = make_temp_dir() + "/trace";
  run_result r =
      run_mode13({"--display", "none", "--unpaced", "--data", show_data_dir(), "--trace", path, "--start", "4.7"});
  EXPECT_EQ(r.status, 1) << r.err;
  std::vector<trace_line> t = parse_trace(read_text(path));
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t[0].label, "wave_plaid 175");
  EXPECT_EQ(t[0].sums, unbroken()[index_of("wave_plaid 175")].sums);
}

// A show played live (here on the real clock, unseen) starts there too, through the player's own seek.
TEST(Start, LiveBeginsThereAndPlaysOnToTheEnd) {
  std::string path = make_temp_dir() + "/trace";
  run_result r = run_mode13({"--display", "none", "--data", show_data_dir(), "--trace", path, "--start", "rotozoom"});
  EXPECT_EQ(r.status, 1) << r.err;
  std::vector<trace_line> t = parse_trace(read_text(path));
  size_t from = index_of("rotozoom 0");
  ASSERT_EQ(t.size(), unbroken().size() - from);
  for (size_t i = 0; i < t.size(); i++)
    ASSERT_EQ(t[i].label + " " + t[i].sums, unbroken()[from + i].label + " " + unbroken()[from + i].sums) << i;
}
