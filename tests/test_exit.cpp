// The one way out: the shut-down runs once, may change the status, comes after a fatal line; a table of
// registrations that is full stops the program with a line that names it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include "frame.h"
#include "sys.h"
#include "vga.h"
#include "vga_mode.h"
#include "vid.h"

namespace {

int quit_a(int status) {
  std::fputs("a", stderr);
  return status;
}
int quit_b(int status) {
  std::fputs("b", stderr);
  return status == 1 ? 3 : status;  // as a recording that could not be finished
}
int quit_c(int) {
  std::fputs("c", stderr);
  sys_exit(99);  // a shut-down that ends the program again must not run twice
}

bool display_up;
bool fake_open(void) { return display_up = true; }
void fake_close(void) {
  display_up = false;
  std::fputs("[display closed]", stderr);
}
void fake_present(const uint8_t *, const uint8_t *) {}
void fake_idle(void) {}
const vid_driver fake_display = {fake_open, fake_close, fake_present, fake_idle};

using ExitDeathTest = ::testing::Test;

TEST_F(ExitDeathTest, TheWayOutRunsOnceAndMayChangeTheStatus) {
  EXPECT_EXIT(
      {
        sys_set_way_out(quit_b);
        sys_exit(1);
      },
      ::testing::ExitedWithCode(3), "^b$");
  EXPECT_EXIT(
      {
        sys_set_way_out(quit_c);
        sys_exit(1);
      },
      ::testing::ExitedWithCode(99), "^c$");
}

TEST_F(ExitDeathTest, AFatalLineComesAfterTheDisplayIsDown) {
  EXPECT_EXIT(
      {
        vid_register(&fake_display);
        vga_set_mode(VGA_MODE_13H);
        sys_set_way_out(quit_a);
        sys_fatal(255, "MIDAS Error: %s", "Invalid module file");
      },
      ::testing::ExitedWithCode(255), "^\\[display closed\\]MIDAS Error: Invalid module file\na$");
}

TEST_F(ExitDeathTest, ASignalEndsTheShowAtItsNextPollThroughTheSteps) {
  EXPECT_EXIT(
      {
        sys_catch_signals();
        sys_set_way_out(quit_a);
        std::raise(SIGTERM);
        std::fputs("-", stderr);  // the handler only notes it
        sys_poll();
      },
      ::testing::ExitedWithCode(143), "^-a$");
}

void listener(const char *, const uint8_t *, const uint8_t *, double) {}
void stop_listener(bool) {}
void other_stop_listener(bool) {}
volatile int stops_told;
template <int N>
void numbered_stop(bool) {
  stops_told = N;  // a body of its own: no two of them may be folded into one function
}

// A registration that does not fit is no silence: the program stops, saying which table is full.
TEST_F(ExitDeathTest, AFullTableStopsTheProgramWithALineThatNamesIt) {
  EXPECT_EXIT(
      {
        for (int i = 0; i < 5; i++) frame_add_listener(listener);
      },
      ::testing::ExitedWithCode(SYS_EXIT_INTERNAL),
      "^mode13: the table of frame listeners is full \\(4\\): a fault of the program\n$");
  // Stop listeners are kept once each, however often they are added: only new ones fill the table.
  static void (*const distinct[])(bool) = {numbered_stop<1>, numbered_stop<2>, numbered_stop<3>, numbered_stop<4>,
                                            numbered_stop<5>, numbered_stop<6>, numbered_stop<7>};
  EXPECT_EXIT(
      {
        for (int i = 0; i < 20; i++) sys_on_stop(stop_listener);
        for (auto l : distinct) sys_on_stop(l);
        std::fputs("-", stderr);
        sys_on_stop(other_stop_listener);
      },
      ::testing::ExitedWithCode(SYS_EXIT_INTERNAL), "^-mode13: the table of stop listeners is full \\(8\\)");
}

}  // namespace
