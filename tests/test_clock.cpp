// The real clock's pacing rules, on a clock of the test's own: no real time passes.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "clock.h"
#include "frame.h"
#include "sys.h"

namespace {

double fake_now;              // ms; moves only by the steps' work and by the clock's own sleeps
double fake_busy;             // ms of the thread's CPU time: moves only by the steps' work
std::vector<double> *stamps;  // show time of each frame shown while a case runs

double now_ms(void) { return fake_now; }
void sleep_until_ms(double ms) {
  if (ms > fake_now) fake_now = ms;
}
double busy_ms(void) { return fake_busy; }
const clock_source fake_clock = {now_ms, sleep_until_ms, busy_ms};

void stamp(const char *, const uint8_t *, const uint8_t *, double show_ms) {
  if (stamps) stamps->push_back(show_ms);
}

void listen_once(void) {
  static bool listening;
  if (!listening) frame_add_listener(stamp);
  listening = true;
}

// STOPPED: the process stopped by SIGSTOP for value ms, then continued (a SIGCONT of its own); READ: the show
// reads its clock, as it may before its next poll wherever the stop caught it.
enum op { WORK, SCENE_FRAME, PICTURE, WAIT, STOPPED, READ };
struct step {
  op what;
  int value;  // WORK: ms of computing; SCENE_FRAME: k; WAIT, STOPPED: ms
};

struct pacing_case {
  const char *name;
  bool paced;
  std::vector<step> steps;
  std::vector<double> shown_at;  // show time of each frame, in order
};

// At 100 frames a second a scene frame is due 10 ms after the one before.
const pacing_case cases[] = {
    {"on_time_frames_keep_the_period",
     true,
     {{WORK, 2}, {SCENE_FRAME, 0}, {WORK, 2}, {SCENE_FRAME, 1}, {WORK, 2}, {SCENE_FRAME, 2}},
     {2, 12, 22}},
    {"a_picture_after_a_scene_waits_for_the_last_frames_period",
     true,
     {{SCENE_FRAME, 0}, {WORK, 3}, {PICTURE, 0}},
     {0, 10}},
    {"a_late_picture_is_shown_at_once_and_its_hold_counts_from_then",
     true,
     {{SCENE_FRAME, 0}, {WORK, 30}, {PICTURE, 0}, {WAIT, 1000}, {WORK, 1}, {SCENE_FRAME, 0}},
     {0, 30, 1031}},
    {"a_late_first_frame_moves_its_scenes_due_times",
     true,
     {{WAIT, 1000}, {WORK, 50}, {SCENE_FRAME, 0}, {WORK, 1}, {SCENE_FRAME, 1}, {WORK, 1}, {SCENE_FRAME, 2}},
     {1050, 1060, 1070}},
    {"after_a_long_stall_the_frames_catch_up_without_drift",
     true,
     {{SCENE_FRAME, 0},
      {WORK, 35},
      {SCENE_FRAME, 1},
      {WORK, 1},
      {SCENE_FRAME, 2},
      {WORK, 1},
      {SCENE_FRAME, 3},
      {WORK, 1},
      {SCENE_FRAME, 4}},
     {0, 35, 36, 37, 40}},
    {"a_wait_of_0_ms_is_no_wait", true, {{SCENE_FRAME, 0}, {WAIT, 0}, {SCENE_FRAME, 1}}, {0, 10}},
    {"a_wait_that_starts_late_still_lasts_its_length",
     true,
     {{SCENE_FRAME, 0}, {WORK, 25}, {WAIT, 100}, {SCENE_FRAME, 0}},
     {0, 125}},
    {"a_stop_told_only_by_its_continue_is_no_show_time",
     true,
     {{SCENE_FRAME, 0}, {WORK, 2}, {SCENE_FRAME, 1}, {STOPPED, 1500}, {WORK, 2}, {SCENE_FRAME, 2}},
     {0, 10, 20}},
    {"a_stop_told_only_by_its_continue_is_no_show_time_when_the_clock_is_read_before_the_poll",
     true,
     {{SCENE_FRAME, 0}, {WORK, 2}, {STOPPED, 1500}, {READ, 0}, {WORK, 2}, {SCENE_FRAME, 1}, {SCENE_FRAME, 2}},
     {0, 10, 20}},
    {"unpaced_frames_come_as_computed_and_waits_still_wait",
     false,
     {{WORK, 2}, {SCENE_FRAME, 0}, {WORK, 3}, {SCENE_FRAME, 1}, {WAIT, 100}, {SCENE_FRAME, 2}},
     {2, 5, 105}},
};

class Pacing : public ::testing::TestWithParam<pacing_case> {};

TEST_P(Pacing, FramesAreShownWhenTheyAreDue) {
  listen_once();
  const pacing_case &c = GetParam();
  std::vector<double> shown;
  fake_now = 5000.0;  // any origin
  clock_use_source(&fake_clock);
  sys_catch_signals();
  clock_init(false, 100.0, c.paced);
  stamps = &shown;
  for (const step &s : c.steps) {
    switch (s.what) {
      case WORK:
        fake_now += s.value;
        fake_busy += s.value;
        break;
      case STOPPED:
        fake_now += s.value;
        std::raise(SIGCONT);
        break;
      case READ:
        clock_show_ms();
        break;
      case SCENE_FRAME:
        end_of_frame("scene", s.value);
        break;
      case PICTURE:
        end_of_frame("picture.tga", FRAME_PICTURE);
        break;
      case WAIT:
        wait_ms(s.value);
        break;
    }
  }
  stamps = nullptr;
  clock_use_source(nullptr);
  ASSERT_EQ(shown.size(), c.shown_at.size());
  for (size_t i = 0; i < shown.size(); i++) EXPECT_DOUBLE_EQ(shown[i], c.shown_at[i]) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Rules, Pacing, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<pacing_case> &info) {
                           return std::string(info.param.name);
                         });

// Headless: show time is the waits and the scene frames, whatever the work took; a picture takes none.
TEST(VirtualClock, CountsWaitsAndSceneFramesOnly) {
  listen_once();
  std::vector<double> shown;
  fake_now = 0.0;
  clock_use_source(&fake_clock);
  clock_init(true, 100.0, true);
  stamps = &shown;
  end_of_frame("scene", 0);
  fake_now += 500;
  end_of_frame("scene", 1);
  end_of_frame("picture.tga", FRAME_PICTURE);
  wait_ms(1000);
  end_of_frame("scene", 0);
  stamps = nullptr;
  clock_use_source(nullptr);
  EXPECT_EQ(shown, (std::vector<double>{0, 10, 20, 1020}));
  EXPECT_DOUBLE_EQ(fake_now, 500.0) << "a virtual wait must not sleep";
}

}  // namespace
