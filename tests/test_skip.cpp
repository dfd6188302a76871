// Skips, holds and restarts of a running order, on a clock of the test's own: which frames are shown, at
// what show time, and how much real time passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "clock.h"
#include "frame.h"
#include "restart.h"
#include "vga.h"
#include "vga_mode.h"
#include "vid.h"

namespace {

double fake_now;
double now_ms(void) { return fake_now; }
void sleep_until_ms(double ms) {
  if (ms > fake_now) fake_now = ms;
}
const clock_source fake_clock = {now_ms, sleep_until_ms, nullptr};

std::vector<std::string> *told;                        // "label@ms" of every frame shown
std::vector<std::string> *scheduled;                   // "number label@due" of every frame finished
std::function<void(const std::string &)> after_frame;  // after a frame is told, with its label
std::function<void()> on_idle;

void tell(const char *label, const uint8_t *, const uint8_t *, double ms) {
  char line[128];
  std::snprintf(line, sizeof line, "%s@%g", label, std::round(ms * 1000) / 1000);
  if (told) told->push_back(line);
  if (after_frame) after_frame(label);
}

void schedule(long number, const char *name, int k, double due) {
  char line[128];
  std::snprintf(line, sizeof line, "%ld %s %d@%g", number, name, k, due);
  if (scheduled) scheduled->push_back(line);
}

bool fake_open(void) { return true; }
void fake_close(void) {}
void fake_present(const uint8_t *, const uint8_t *) {}
void fake_idle(void) {
  if (on_idle) on_idle();
}
const vid_driver fake_display = {fake_open, fake_close, fake_present, fake_idle};

// A running order of its own at 100 fps: a picture held 100 ms (due at 0), a scene of 10 frames (100 to
// 190), a picture (200) held 50 ms and 50 more, a scene of 5 frames (300 to 340).
void running_order(void) {
  end_of_frame("p.tga", FRAME_PICTURE);
  wait_ms(100);
  for (int k = 0; k < 10; k++) {
    vga_memory[0] = uint8_t(k);
    end_of_frame("a", k);
  }
  end_of_frame("q.tga", FRAME_PICTURE);
  wait_ms(50);
  wait_ms(50);
  for (int k = 0; k < 5; k++) end_of_frame("b", k);
}

std::vector<std::string> unbroken = {"picture p.tga@0", "a 0@100", "a 1@110", "a 2@120", "a 3@130", "a 4@140",
                                     "a 5@150",         "a 6@160", "a 7@170", "a 8@180", "a 9@190", "picture q.tga@200",
                                     "b 0@300",         "b 1@310", "b 2@320", "b 3@330", "b 4@340"};

// The unbroken run with some frames left out and others put in, in order.
std::vector<std::string> unbroken_but(const std::vector<std::string> &without, const std::vector<std::string> &with) {
  std::vector<std::string> lines;
  for (const auto &l : unbroken)
    if (std::find(without.begin(), without.end(), l) == without.end()) lines.push_back(l);
  for (const auto &extra : with) {
    double at = std::atof(extra.substr(extra.find('@') + 1).c_str());
    auto pos = std::find_if(lines.begin(), lines.end(),
                            [at](const std::string &l) { return std::atof(l.substr(l.find('@') + 1).c_str()) > at; });
    lines.insert(pos, extra);
  }
  return lines;
}

bool is_part_start(long, const char *, int k) { return k <= 0; }
long step_after;
bool next_after(long number, const char *, int) { return number > step_after; }

class RunningOrder : public ::testing::Test {
 protected:
  std::vector<std::string> shown, finished;
  void SetUp() override {
    static bool listening;
    if (!listening) frame_add_listener(tell);
    listening = true;
    frame_set_schedule_listener(schedule);
    vid_register(&fake_display);
    vga_set_mode(VGA_MODE_13H);
    fake_now = 1000.0;
    clock_use_source(&fake_clock);
    clock_init(false, 100.0, true);
    frame_restart();
    told = &shown;
    scheduled = &finished;
  }
  void TearDown() override {
    told = nullptr;
    scheduled = nullptr;
    after_frame = nullptr;
    on_idle = nullptr;
    frame_set_schedule_listener(nullptr);
    restart_at_end(false);
    vga_set_mode(VGA_MODE_TEXT);
    vid_register(nullptr);
    clock_use_source(nullptr);
  }
  // Real time the run took.
  double run(void) {
    double start = fake_now;
    running_order();
    return fake_now - start;
  }
};

struct skip_case {
  const char *name;
  const char *after;  // the frame after which the skip begins
  double until_ms;
  frame_skip_stop stop;
  std::vector<std::string> without, with;  // the frames shown, against the unbroken run
  double real_ms;                          // how long the run takes
};

void PrintTo(const skip_case &c, std::ostream *os) { *os << c.name; }

class Skip : public RunningOrder, public ::testing::WithParamInterface<skip_case> {};

TEST_P(Skip, ShowsWhatAnUnbrokenRunShowsAtItsTargetWithoutWaitingForTheRest) {
  const skip_case &c = GetParam();
  bool begun = false;
  after_frame = [&](const std::string &label) {
    if (label == c.after && !begun) frame_skip(c.until_ms, c.stop);
    begun = begun || label == c.after;
  };
  double took = run();
  EXPECT_EQ(shown, unbroken_but(c.without, c.with));
  EXPECT_DOUBLE_EQ(took, c.real_ms) << "the frames passed over took time";
  EXPECT_EQ(frame_skipping(), c.until_ms > 340 && !c.stop) << "a skip past the end lasts until the show ends";
  frame_restart();
}

const double NEVER = INFINITY;

INSTANTIATE_TEST_SUITE_P(
    Targets, Skip,
    ::testing::Values(
        // a 3 is on the screen from 130 to 140: shown at 135, and a 4 is due 5 ms later.
        skip_case{"a_time_in_a_scene",
                  "picture p.tga",
                  135,
                  nullptr,
                  {"a 0@100", "a 1@110", "a 2@120", "a 3@130"},
                  {"a 3@135"},
                  340 - 135},
        // q.tga is on the screen from 200 to 300: shown at 260, then the rest of its hold is waited.
        skip_case{"a_time_in_a_hold",
                  "a 1",
                  260,
                  nullptr,
                  {"a 2@120", "a 3@130", "a 4@140", "a 5@150", "a 6@160", "a 7@170", "a 8@180", "a 9@190",
                   "picture q.tga@200"},
                  {"picture q.tga@260"},
                  340 - (260 - 110)},
        // Within the hold the skip began in: the picture on the screen is shown again at the new time.
        skip_case{"a_time_in_the_same_hold", "picture p.tga", 60, nullptr, {}, {"picture p.tga@60"}, 340 - 60},
        // The next frame that begins a picture or scene, at its own time.
        skip_case{"the_next_part",
                  "a 2",
                  NEVER,
                  is_part_start,
                  {"a 3@130", "a 4@140", "a 5@150", "a 6@160", "a 7@170", "a 8@180", "a 9@190"},
                  {},
                  340 - (200 - 120)},
        // Past the end: nothing more is shown, and nothing waited for.
        skip_case{"past_the_end",
                  "a 0",
                  10000,
                  nullptr,
                  {"a 1@110", "a 2@120", "a 3@130", "a 4@140", "a 5@150", "a 6@160", "a 7@170", "a 8@180", "a 9@190",
                   "picture q.tga@200", "b 0@300", "b 1@310", "b 2@320", "b 3@330", "b 4@340"},
                  {},
                  100}),
    [](const ::testing::TestParamInfo<skip_case> &i) { return std::string(i.param.name); });

// Every frame finished is told to the schedule listener with its number and due time, skipped or not.
TEST_F(RunningOrder, TheScheduleListenerIsToldOfEveryFrameSkippedOrNot) {
  after_frame = [&](const std::string &label) {
    if (label == "a 0") frame_skip(NEVER, is_part_start);
  };
  run();
  ASSERT_EQ(finished.size(), unbroken.size());
  EXPECT_EQ(finished[0], "0 p.tga -1@0");
  EXPECT_EQ(finished[5], "5 a 4@140") << "a skipped frame";
  EXPECT_EQ(finished[11], "11 q.tga -1@200");
  EXPECT_EQ(finished[16], "16 b 4@340");
  EXPECT_EQ(frame_count(), 17);
}

// A held clock: nothing falls due while it holds, and after it every frame is as far ahead as it was.
TEST_F(RunningOrder, AHoldStandsStillAndTheFramesAfterItKeepTheirTimes) {
  int ticks = -1;  // counted from the hold on
  after_frame = [&](const std::string &label) {
    if (label == "a 1") {
      clock_hold(true);
      ticks = 0;
    }
  };
  on_idle = [&] {
    if (ticks >= 0 && ++ticks == 25) clock_hold(false);  // 25 ticks of 4 ms at most
  };
  double took = run();
  EXPECT_EQ(shown, unbroken);
  EXPECT_GE(took, 340 + 25 * 1.0);
  EXPECT_LE(took, 340 + 25 * 4.0);
}

struct late_hold_case {
  const char *name;
  bool paced;
  std::vector<std::string> shown;  // the whole run
};

void PrintTo(const late_hold_case &c, std::ostream *os) { *os << c.name; }

class LateHold : public RunningOrder, public ::testing::WithParamInterface<late_hold_case> {};

// A hold begun 25 ms after a 1 was due, as a pause on a busy machine is: nothing more is shown while it
// lasts, not even a 2 and a 3, already due (nor an unpaced show's next frame, due at once); after it they
// come at once, and the rest keep their times.
TEST_P(LateHold, ShowsNothingMoreWhileItLasts) {
  const late_hold_case &c = GetParam();
  clock_init(false, 100.0, c.paced);
  int ticks = -1;
  size_t at_hold = 0, at_end = 0;
  after_frame = [&](const std::string &label) {
    if (label != "a 1" || ticks >= 0) return;
    fake_now += 25;
    clock_hold(true);
    ticks = 0;
    at_hold = shown.size();
  };
  on_idle = [&] {
    if (ticks < 0 || ticks == 25 || ++ticks != 25) return;
    at_end = shown.size();
    clock_hold(false);
  };
  run();
  EXPECT_EQ(ticks, 25) << "the hold never waited";
  EXPECT_EQ(at_end, at_hold) << "shown while held: " << (at_end > at_hold ? shown[at_hold] : "");
  EXPECT_EQ(shown, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Paces, LateHold,
    ::testing::Values(late_hold_case{"paced", true, unbroken_but({"a 2@120", "a 3@130"}, {"a 2@135", "a 3@135"})},
                      late_hold_case{"unpaced",
                                     false,
                                     {"picture p.tga@0", "a 0@100", "a 1@100", "a 2@125", "a 3@125", "a 4@125",
                                      "a 5@125", "a 6@125", "a 7@125", "a 8@125", "a 9@125", "picture q.tga@125",
                                      "b 0@225", "b 1@225", "b 2@225", "b 3@225", "b 4@225"}}),
    [](const ::testing::TestParamInfo<late_hold_case> &i) { return std::string(i.param.name); });

// A step while held: the next frame is shown at once at its own time, and the one after it waits for the
// hold to end.
TEST_F(RunningOrder, AStepWhileHeldShowsTheNextFrameAtOnce) {
  double stepped_at = -1, next_at = -1;
  int ticks = -1;
  after_frame = [&](const std::string &label) {
    if (label == "a 1") {
      ticks = 0;
      clock_hold(true);
      step_after = frame_shown_number();
      frame_skip(NEVER, next_after);
      stepped_at = fake_now;
    }
    if (label == "a 2") next_at = fake_now;
  };
  on_idle = [&] {
    if (ticks >= 0 && ++ticks == 10) clock_hold(false);
  };
  run();
  EXPECT_EQ(shown, unbroken);
  EXPECT_EQ(next_at, stepped_at) << "the step waited";
  EXPECT_DOUBLE_EQ(clock_show_ms(), 340);
}

// A restart leaves the running order by an exception at the next frame; the reset puts the machine back as
// at power-on, and the order then runs as the first time.
TEST_F(RunningOrder, ARestartLeavesAtTheNextFrameAndStartsAfresh) {
  after_frame = [&](const std::string &label) {
    if (label == "a 3") restart_soon();
  };
  EXPECT_THROW(running_order(), restart_order);
  EXPECT_EQ(shown.back(), "a 3@130") << "left before the next frame was shown";
  after_frame = nullptr;
  vga_memory[7] = 1;
  vga_dac[7] = 1;
  fake_now += 500;
  restart_reset();
  EXPECT_EQ(frame_count(), 0);
  EXPECT_EQ(frame_shown_number(), -1);
  EXPECT_DOUBLE_EQ(clock_show_ms(), 0);
  EXPECT_EQ(vga_memory[7], 0);
  EXPECT_EQ(vga_dac[7], 0);
  shown.clear();
  finished.clear();
  run();
  EXPECT_EQ(shown, unbroken);
  EXPECT_EQ(finished[0], "0 p.tga -1@0");
}

// With restart_at_end, the show's return to text mode is a restart once it has shown a frame; before the
// first frame (Escape at the start) and on the way out it is the return it always was.
TEST_F(RunningOrder, TheShowsEndIsARestartOnlyAfterAFrame) {
  restart_at_end(true);
  vga_set_mode(VGA_MODE_TEXT);  // no frame yet
  vga_set_mode(VGA_MODE_13H);
  end_of_frame("p.tga", FRAME_PICTURE);
  EXPECT_THROW(vga_set_mode(VGA_MODE_TEXT), restart_order);
  restart_at_end(false);
}

}  // namespace
