// The one way out: shut-down steps once each, latest first, a status a step may change, the fatal line.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include "sys.h"
#include "vga.h"
#include "vid.h"

namespace {

int step_a(int status) {
  std::fputs("a", stderr);
  return status;
}
int step_b(int status) {
  std::fputs("b", stderr);
  return status == 1 ? 3 : status;  // as a recording that could not be finished
}
int step_c(int) {
  std::fputs("c", stderr);
  sys_exit(99);  // a step that ends the program again must not run the steps twice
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

TEST_F(ExitDeathTest, StepsRunOnceLatestFirstAndMayChangeTheStatus) {
  EXPECT_EXIT(
      {
        sys_at_exit(step_a);
        sys_at_exit(step_b);
        sys_exit(1);
      },
      ::testing::ExitedWithCode(3), "^ba$");
  EXPECT_EXIT(
      {
        sys_at_exit(step_a);
        sys_at_exit(step_c);
        sys_exit(1);
      },
      ::testing::ExitedWithCode(99), "^c$");
}

TEST_F(ExitDeathTest, AFatalLineComesAfterTheDisplayIsDown) {
  EXPECT_EXIT(
      {
        vid_register(&fake_display);
        vga_set_mode(VGA_MODE_13H);
        sys_at_exit(step_a);
        sys_fatal(255, "MIDAS Error: %s", "Invalid module file");
      },
      ::testing::ExitedWithCode(255), "^\\[display closed\\]MIDAS Error: Invalid module file\na$");
}

TEST_F(ExitDeathTest, ASignalEndsTheShowAtItsNextPollThroughTheSteps) {
  EXPECT_EXIT(
      {
        sys_catch_signals();
        sys_at_exit(step_a);
        std::raise(SIGTERM);
        std::fputs("-", stderr);  // the handler only notes it
        sys_poll();
      },
      ::testing::ExitedWithCode(143), "^-a$");
}

}  // namespace
